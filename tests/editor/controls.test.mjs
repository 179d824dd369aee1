// Each control type driven by mouse and keyboard, checked in the live
// instance; values from the plug-in move the controls without an echo.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { EditorSession } from './session.mjs';

let session;
let page;
before(async () => {
  session = await EditorSession.open();
  page = session.page;
});
after(async () => { assert.equal(await session.close(), 0); });

const closeTo = (actual, expected, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${actual} is not ${expected}`);

// The indicator's turn in degrees, read from the computed transform matrix.
const knobAngle = (id) => page.evaluate((knobId) => {
  const rotator = document.querySelector(`#${knobId} .rotator`);
  const [a, b] = new DOMMatrix(getComputedStyle(rotator).transform).toFloat64Array();
  return Math.atan2(b, a) * 180 / Math.PI;
}, id);

const controlValue = (paramIdx) => page.evaluate((index) => GetControlByParamId(index).getValue(), paramIdx);
const edits = () => session.messages.filter((message) => message.msg === 'SPVFUI');

test('knob values turn the indicator', async (t) => {
  const cases = [[0, -135], [0.5, 0], [1, 135], [0.25, -67.5]];
  for (const [normalized, degrees] of cases) {
    await t.test(`${normalized} turns to ${degrees} degrees`, async () => {
      await session.hostSets(6, normalized);
      closeTo(await knobAngle('mid-gain'), degrees, 1e-3);
    });
  }
});

test('values from the plug-in are never sent back', async () => {
  const before = edits().length;
  await session.hostSets(7, 0.5);
  await session.hostSets(12, 0);
  await session.hostSets(0, 0);
  await session.hostSets(0, 1);
  assert.equal(edits().length, before);
  assert.equal(await page.inputValue('#mid-freq-val'), String(Math.round(250 * Math.sqrt(20))));
  assert.equal(await page.inputValue('#oversampling'), '0');
});

// Drags the knob by a list of vertical moves, in element heights (up is
// positive), each in small steps; `during` runs after each move with its index.
// Pointer positions are whole pixels: one pixel of travel is 1 / (8 height).
const pixelTolerance = (id) => page.evaluate((knobId) => 1 / (8 * parseFloat(getComputedStyle(document.getElementById(knobId)).height)), id);

async function dragKnob(id, moves, during = async () => {}) {
  const box = await page.locator(`#${id}`).boundingBox();
  const height = await page.evaluate((knobId) => parseFloat(getComputedStyle(document.getElementById(knobId)).height), id);
  let x = box.x + box.width / 2;
  let y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (const [i, move] of moves.entries()) {
    y -= move * height;
    await page.mouse.move(x, y, { steps: 12 });
    // Chromium hands moves on at the next frame.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    await during(i);
  }
  await page.mouse.up();
}

test('dragging a knob two heights up from 0.5 gives 0.75', async () => {
  await session.hostSets(8, 0.5);
  await dragKnob('low-shelf', [1, 1]);
  const tolerance = await pixelTolerance('low-shelf');
  closeTo(await controlValue(8), 0.75, tolerance);
  closeTo(await session.value(8), -15 + 30 * await controlValue(8));
});

test('dragging past the top stops at 1 and reversing acts at once', async () => {
  await session.hostSets(8, 0.5);
  const seen = [];
  await dragKnob('low-shelf', [2, 2.2, -0.5], async () => seen.push(await controlValue(8)));
  const tolerance = await pixelTolerance('low-shelf');
  closeTo(seen[0], 0.75, tolerance);
  assert.equal(seen[1], 1);
  closeTo(seen[2], 1 - 0.0625, tolerance);
  closeTo(await session.value(8), -15 + 30 * seen[2]);
});

test('a value from the plug-in during a drag does not move the dragged knob', async () => {
  await session.hostSets(8, 0.5);
  let duringDrag;
  await dragKnob('low-shelf', [1, 1], async (move) => {
    if (move > 0) return;
    await session.hostSets(8, 0.1);
    duringDrag = await controlValue(8);
  });
  const tolerance = await pixelTolerance('low-shelf');
  closeTo(duringDrag, 0.625, tolerance);
  closeTo(await controlValue(8), 0.75, tolerance);
  closeTo(await session.value(8), -15 + 30 * await controlValue(8));
});

test('typing into the High box applies on Enter, and the box shows the step', async () => {
  await page.click('#high-shelf-val');
  await page.keyboard.type('2.34');
  await page.keyboard.press('Enter');
  closeTo(await session.value(5), 2.34, 1e-9);
  assert.equal(await page.inputValue('#high-shelf-val'), '2.3');
  await page.click('#cassette h4');
  closeTo(await session.value(5), 2.3, 1e-9);
});

test('typed values outside the range or not numbers are clamped or count as 0', async (t) => {
  const cases = [['40', 15], ['-99', -15], ['', 0]];
  for (const [typed, plain] of cases) {
    await t.test(`"${typed}" gives ${plain} dB`, async () => {
      await page.fill('#mid-gain-val', typed);
      await page.press('#mid-gain-val', 'Enter');
      closeTo(await session.value(6), plain, 1e-9);
    });
  }
});

test('the Input Gain box applies on blur only', async () => {
  const before = await session.value(4);
  await page.click('#input-gain-val');
  await page.keyboard.press('Control+A');
  await page.keyboard.type('2.34');
  await page.keyboard.press('Enter');
  assert.equal(await session.value(4), before);
  await page.click('#cassette h4');
  closeTo(await session.value(4), 2.34, 1e-9);
  assert.equal(await page.inputValue('#input-gain-val'), '2.3');
});

test('switches toggle their parameter', async () => {
  const seen = [];
  for (let i = 0; i < 2; ++i) {
    await page.click('#eq-on-off');
    seen.push([await session.value(0), await page.isChecked('#eq-on-off')]);
  }
  assert.deepEqual(seen, [[0, false], [1, true]]);
  const sent = edits().slice(-2).map(({ paramIdx, value }) => [paramIdx, value]);
  assert.deepEqual(sent, [[0, 0], [0, 1]]);
});

test('selects set their parameter to the chosen option', async (t) => {
  const cases = [['#cassette-type', '2', 10, 2], ['#cassette-speed', '1', 9, 1], ['#oversampling', '1', 12, 1],
    ['#routing', '1', 14, 1], ['#oversampling', '3', 12, 3]];
  for (const [select, option, paramIdx, plain] of cases) {
    await t.test(`${select} option ${option}`, async () => {
      await page.selectOption(select, option);
      assert.equal(await session.value(paramIdx), plain);
    });
  }
});

test('double-click restores the default', async () => {
  await session.hostSets(7, 0.9);
  await page.dblclick('#mid-freq');
  closeTo(await session.value(7), 1000, 1e-6);
  assert.equal(await page.inputValue('#mid-freq-val'), '1000');
});

test('display types map normalised values to plain values and back', async (t) => {
  // min 2, max 10: x = min + v^e (max - min) for the power curves, 2 x 5^v
  // for the logarithmic one.
  const cases = [
    [0, 0.25, 2 + 0.25 * 8], [1, 0.25, 2 * Math.pow(5, 0.25)], [3, 0.25, 2 + Math.sqrt(0.25) * 8],
    [4, 0.25, 2 + 0.0625 * 8], [5, 0.25, 2 + Math.pow(0.25, 0.3) * 8], [6, 0.25, 2 + Math.pow(0.25, 3) * 8],
  ];
  for (const [displayType, normalized, plain] of cases) {
    await t.test(`type ${displayType}`, async () => {
      const [there, back] = await page.evaluate(([type, v]) => {
        const paramData = { id: 99, min: 2, max: 10, default: 2, step: 0.1, displayType: type, label: '' };
        const control = new iControl({ id: 'mid-gain-val', paramData });
        return [control.fromNormalized(v), control.toNormalized(control.fromNormalized(v))];
      }, [displayType, normalized]);
      closeTo(there, plain, 1e-12);
      closeTo(back, normalized, 1e-12);
    });
  }
});

test('a text box control applies every input and shows the plain value', async () => {
  const shown = await page.evaluate(() => {
    const box = document.createElement('input');
    box.id = 'scratch-text';
    document.body.append(box);
    const paramData = { id: 99, min: 0, max: 10, default: 0, step: 0.1, displayType: 0, label: '' };
    const text = new iText({ id: 'scratch-text', paramData });
    box.value = '7.50';
    box.dispatchEvent(new Event('input'));
    const result = [text.getValue(), box.value];
    box.remove();
    return result;
  });
  assert.deepEqual(shown, [0.75, '7.5']);
  const sent = session.messages.at(-1);
  assert.deepEqual(sent, { msg: 'SPVFUI', paramIdx: 99, value: 0.75 });
});

test('no network request and no console error', () => {
  assert.deepEqual(session.problems, []);
});
