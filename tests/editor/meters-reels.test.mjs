// The segment meters follow the plug-in's levels and fall 10 units a second;
// the reels turn at the speed the Tape Speed select shows.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { EditorSession } from './session.mjs';

let session;
let page;
before(async () => {
  session = await EditorSession.open({ liveMeters: false });
  page = session.page;
});
after(async () => { assert.equal(await session.close(), 0); });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The data-value of every lit segment of one meter, after running a script
// text in the same turn of the page (so no timer runs in between).
const litSegments = (id, script = '') => page.evaluate(([meterId, text]) => {
  (0, eval)(text);
  return [...document.getElementById(meterId).children]
    .filter((segment) => segment.classList.contains('meter-on'))
    .map((segment) => Number(segment.dataset.value));
}, [id, script]);

test('the markup\'s lit segments are cleared once the meters run', async () => {
  assert.deepEqual(await litSegments('r-meter-out'), []);
});

test('meter levels light the segments they have reached', async (t) => {
  // With no other level arriving, a level lights whole units up to itself,
  // held at most at 8, and then falls 10 units per second.
  const cases = [
    ['l-meter-in', 0, '3.700000', [3, 0, -3, -6, -10, -20]],
    ['r-meter-in', 1, '12.000000', [8, 6, 3, 0, -3, -6, -10, -20]],
    ['l-meter-our', 2, '-20.000000', [-20]],
    ['r-meter-out', 3, '-20.500000', []],
  ];
  for (const [meter, tag, level, lit] of cases) {
    await t.test(`SCVFD(${tag}, ${level}) on ${meter}`, async () => {
      // Redrawn at once, before the 100 ms decay can take a unit off.
      const script = `SCVFD(${tag}, ${level}); GetControlByMessageId(${tag}).updateMeter();`;
      assert.deepEqual(await litSegments(meter, script), lit);
    });
  }
});

test('a second after 3.7 only the two lowest segments are lit', async () => {
  await page.evaluate('SCVFD(0, 3.700000)');
  // Ten decays of 1 a second take 3 to -7; timer jitter may add one or two.
  await sleep(1150);
  assert.deepEqual(await litSegments('l-meter-in'), [-10, -20]);
});

test('a tag without a meter changes nothing', async () => {
  const before = await page.evaluate(() => controls.map((control) => control.getValue()));
  await page.evaluate('SCVFD(9, 0.000000)');
  const afterwards = await page.evaluate(() => controls.map((control) => control.getValue()));
  assert.deepEqual(afterwards.slice(4), before.slice(4));
});

test('a control value for tag -1 moves the first parameter control without an edit', async () => {
  const edits = session.messages.length;
  await page.evaluate('SCVFD(-1, 0.000000)');
  assert.equal(await page.isChecked('#eq-on-off'), false);
  assert.equal(session.messages.length, edits);
  assert.equal(await session.value(0), 1);
});

// Both reels' turn time in milliseconds on a page, from their running animations.
const reelTurns = (onPage) => onPage.evaluate(() => [...document.querySelectorAll('.spinner')]
  .map((reel) => reel.getAnimations()[0].effect.getComputedTiming().duration));

test('the reels turn once per 2.5 s at low speed and 1.5 s at high speed', async (t) => {
  const cases = [
    ['the user picks High Speed', () => page.selectOption('#cassette-speed', '1'), [1500, 1500], 1],
    ['the user picks Low Speed', () => page.selectOption('#cassette-speed', '0'), [2500, 2500], 0],
    ['the host sets High Speed', () => session.hostSets(9, 1), [1500, 1500], 1],
    ['the host sets Low Speed', () => session.hostSets(9, 0), [2500, 2500], 0],
  ];
  for (const [what, act, turns, plain] of cases) {
    await t.test(what, async () => {
      await act();
      assert.deepEqual(await reelTurns(page), turns);
      assert.equal(await session.value(9), plain);
    });
  }
});

test('the instance\'s meter levels reach the page', async () => {
  const live = await EditorSession.open();
  await sleep(1000);
  const lit = await Promise.all(['l-meter-in', 'r-meter-in', 'l-meter-our', 'r-meter-out']
    .map((id) => live.page.evaluate((meterId) => document.querySelectorAll(`#${meterId} .meter-on`).length, id)));
  // The loudest level of the last half second, per meter, as the page may show it.
  const recent = live.scripts.filter((line) => line.startsWith('SCVFD(')).slice(-40);
  const loudest = [0, 1, 2, 3].map((tag) => Math.max(...recent
    .filter((line) => line.startsWith(`SCVFD(${tag},`))
    .map((line) => Number(line.slice(line.indexOf(',') + 1, -1)))));
  assert.deepEqual(live.problems, []);
  assert.equal(await live.close(), 0);
  assert.equal(recent.length, 40);
  for (const [tag, level] of loudest.entries()) {
    assert.ok(level > -20, `the demo signal's level ${level} on meter ${tag} lights no segment`);
    assert.ok(lit[tag] > 0, `meter ${tag} shows nothing at ${level}`);
  }
});

test('a page opened at high speed starts its reels at 1.5 s per turn once the value arrives', async () => {
  const highSpeed = await EditorSession.open({ settings: ['Tape Speed=HighSpeed'] });
  const turns = await reelTurns(highSpeed.page);
  const shown = await highSpeed.page.inputValue('#cassette-speed');
  assert.deepEqual(highSpeed.problems, []);
  assert.equal(await highSpeed.close(), 0);
  assert.deepEqual(turns, [1500, 1500]);
  assert.equal(shown, '1');
});

test('no network request and no console error', () => {
  assert.deepEqual(session.problems, []);
});
