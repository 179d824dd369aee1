// Opening the editor: the start-up sequence builds and fills the page and
// changes nothing in the instance.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { EditorSession } from './session.mjs';

let session;
before(async () => { session = await EditorSession.open(); });
after(async () => { assert.equal(await session.close(), 0); });

test('the plug-in sends sixteen descriptions, sixteen values and the about-box information, in that order', () => {
  const kinds = session.parameterScripts().map((line) => line.slice(0, 5));
  const expected = [...Array(16).fill('SCMFD'), ...Array(16).fill('SPVFD'), 'SAMFD'];
  assert.deepEqual(kinds, expected);
});

test('the meters are built first, then one control per parameter in index order', async () => {
  const built = await session.page.evaluate(() => controls.map((control) => [control.constructor.name, control.getParamIdx() ?? null]));
  const meters = Array(4).fill(['iSegmentMeter', null]);
  assert.deepEqual(built.slice(0, 4), meters);
  assert.deepEqual(built.slice(4).map(([, index]) => index), [...Array(16).keys()]);
  const kinds = Object.fromEntries(built.slice(4).map(([kind, index]) => [index, kind]));
  const expected = {
    0: 'iSwitch', 1: 'iSwitch', 2: 'iSwitch', 3: 'iSwitch', 4: 'iDraggableInput', 5: 'iRotatingKnob',
    6: 'iRotatingKnob', 7: 'iRotatingKnob', 8: 'iRotatingKnob', 9: 'iSelect', 10: 'iSelect',
    11: 'iDraggableInput', 12: 'iSelect', 13: 'iSwitch', 14: 'iSelect', 15: 'iSwitch',
  };
  assert.deepEqual(kinds, expected);
});

test('the controls show the instance\'s values', async () => {
  const shown = await session.page.evaluate(() => ({
    midFreq: document.getElementById('mid-freq-val').value,
    high: document.getElementById('high-shelf-val').value,
    input: document.getElementById('input-gain-val').value,
    mixer: document.getElementById('eq-on-off').checked,
    link: document.getElementById('link').checked,
    oversampling: document.getElementById('oversampling').value,
    speed: document.getElementById('cassette-speed').value,
  }));
  assert.deepEqual(shown, {
    midFreq: '1000', high: '0', input: '0', mixer: true, link: false, oversampling: '3', speed: '0',
  });
});

test('the about box holds the plug-in\'s version and build date', async () => {
  const text = await session.page.locator('#aboutModal .modal-body p').innerHTML();
  const info = await session.page.evaluate(() => document.plugInfo);
  assert.equal(info.version, '1.0.1');
  assert.match(info.buildDate, /^[A-Z][a-z]{2} [ 123]\d \d{4}$/);
  assert.equal(text, `Version 1.0.1<br>${info.copyright}<br>Built on ${info.buildDate}`);
});

test('opening the editor sends no edit and leaves the state as it was', async () => {
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepEqual(session.messages, []);
  assert.deepEqual(await session.bridge.state(), session.stateBeforeOpening);
});

test('no network request and no console error', () => {
  assert.deepEqual(session.problems, []);
});
