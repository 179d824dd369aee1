// The rules of the page's control classes, one table per class: how each
// reacts to clicks, keys, buttons and values from the plug-in, before its
// first value and after it, and which edits it sends. Rows marked "fresh" run
// on a page whose values are withheld, so its controls have none yet; the
// others on a page opened as usual (Gain Compensation off, so an Input Gain
// edit moves no other parameter).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { EditorSession } from './session.mjs';

class Driver {
  constructor(session) {
    this.session = session;
    this.page = session.page;
  }

  // Lets the messages the page posted so far arrive.
  settle() {
    return this.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  }

  // Whatever has the focus loses it, and what that sends arrives.
  async blur() {
    await this.page.evaluate(() => document.activeElement?.blur());
    await this.settle();
  }

  // The [paramIdx, value] of every message the action makes the page send.
  async sends(action) {
    await this.settle();
    const count = this.session.messages.length;
    await action(this);
    await this.settle();
    return this.session.messages.slice(count)
      .map((message) => (message.msg === 'SPVFUI' ? [message.paramIdx, message.value] : message));
  }

  // A value from the plug-in, as its script text brings it.
  fromPlugin(paramIdx, value) {
    return this.page.evaluate(`SPVFD(${paramIdx}, ${value.toFixed(6)})`);
  }

  value(paramIdx) {
    return this.page.evaluate((index) => GetControlByParamId(index).getValue() ?? null, paramIdx);
  }

  height(selector) {
    return this.page.$eval(selector, (element) => parseFloat(getComputedStyle(element).height));
  }

  // Presses the buttons on the element's centre, moves by the given element
  // heights (up is positive) in small steps, a frame apart, and lets go.
  async drag(selector, heights, buttons = ['left']) {
    const box = await this.page.locator(selector).boundingBox();
    const height = await this.height(selector);
    const x = box.x + box.width / 2;
    let y = box.y + box.height / 2;
    await this.page.mouse.move(x, y);
    for (const button of buttons) await this.page.mouse.down({ button });
    for (const move of heights) {
      y -= move * height;
      await this.page.mouse.move(x, y, { steps: 12 });
      await this.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    }
    for (const button of buttons) await this.page.mouse.up({ button });
  }
}

let fresh;
let live;
before(async () => {
  fresh = new Driver(await EditorSession.open({ withholdValues: true, liveMeters: false }));
  live = new Driver(await EditorSession.open({ liveMeters: false, settings: ['Gain Compensation=0'] }));
});
after(async () => {
  for (const driver of [fresh, live]) {
    assert.deepEqual(driver.session.problems, []);
    assert.equal(await driver.session.close(), 0);
  }
});

// Actions, each a function of the driver.
const click = (selector, options) => (d) => d.page.click(selector, options);
const press = (selector, key) => async (d) => {
  await d.page.focus(selector);
  await d.page.keyboard.press(key);
};
const doubleClick = (selector) => (d) => d.page.dblclick(selector);
const doubleClickEvent = (selector) => (d) => d.page.dispatchEvent(selector, 'dblclick');
const type = (selector, text, key) => async (d) => {
  await d.page.click(selector);
  await d.page.keyboard.type(text);
  if (key) await d.page.keyboard.press(key);
};
const leaveBox = (d) => d.page.click('#cassette h4');
const drag = (selector, heights, buttons) => (d) => d.drag(selector, heights, buttons);
const plugin = (paramIdx, value) => (d) => d.fromPlugin(paramIdx, value);
const choose = (selector, option) => (d) => d.page.selectOption(selector, option);
const nothing = () => {};

const near = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected}`);

// Sent edits against a row's expectation: a list of [paramIdx, value], or a
// drag's run { paramIdx, up } of one edit per move, each a step the same way,
// the last being the control's value.
function checkSent(sent, expected, value, tolerance = 1e-9) {
  if (Array.isArray(expected)) {
    assert.equal(sent.length, expected.length, `sent ${JSON.stringify(sent)}`);
    expected.forEach(([paramIdx, v], i) => {
      assert.equal(sent[i][0], paramIdx);
      near(sent[i][1], v, tolerance, `edit ${i}`);
    });
    return;
  }
  assert.ok(sent.length > 1, `sent ${JSON.stringify(sent)}`);
  sent.forEach(([paramIdx, v], i) => {
    assert.equal(paramIdx, expected.paramIdx);
    if (i > 0) assert.ok(expected.up ? v > sent[i - 1][1] : v < sent[i - 1][1], `edit ${i} goes the wrong way`);
  });
  assert.equal(sent.at(-1)[1], value);
}

// Runs a table: each row names its page, the value the plug-in gives the
// control first (none: leave it as it is), the action, what the action sends,
// the control's value afterwards (null: none) and what the element shows.
async function runTable(t, rows, shows) {
  for (const row of rows) {
    await t.test(row.rule, async () => {
      const d = row.fresh ? fresh : live;
      await d.blur();
      if (row.given !== undefined) await d.fromPlugin(row.paramIdx, row.given);
      const sent = await d.sends(row.act);
      const value = await d.value(row.paramIdx);
      if (row.tolerance) near(value, row.value, await row.tolerance(d), 'value');
      else if (row.value === null) assert.equal(value, null);
      else near(value, row.value, 1e-9, 'value');
      if (row.sends !== undefined) checkSent(sent, row.sends, value);
      await shows(d, row, value);
    });
  }
}

// One pixel of travel is 1 / (8 height) of the range.
const pixel = (selector) => async (d) => 1 / (8 * await d.height(selector));

test('every parameter control starts without a value and answers to message id -1', async () => {
  const controlsState = await fresh.page.evaluate(() => controls.slice(4)
    .map((control) => [control.getParamIdx(), control.getValue() ?? null, control.getMessageIdx(), control.isCaptured()]));
  assert.deepEqual(controlsState, [...Array(16).keys()].map((paramIdx) => [paramIdx, null, -1, false]));
});

test('switch', async (t) => {
  const ticked = async (d, row) => assert.equal(await d.page.isChecked(row.selector), row.ticked);
  const rows = [
    { rule: 'before its first value a click sets 0 and sends it', fresh: true, selector: '#eq-hiss', paramIdx: 2,
      act: click('#eq-hiss'), sends: [[2, 0]], value: 0, ticked: false },
    { rule: 'before its first value Space acts as a click', fresh: true, selector: '#link', paramIdx: 15,
      act: press('#link', 'Space'), sends: [[15, 0]], value: 0, ticked: false },
    { rule: 'before its first value Enter does nothing', fresh: true, selector: '#tape-hiss', paramIdx: 3,
      act: press('#tape-hiss', 'Enter'), sends: [], value: null, ticked: false },
    { rule: 'before its first value a right click does nothing', fresh: true, selector: '#cassette-on-off', paramIdx: 1,
      act: click('#cassette-on-off', { button: 'right' }), sends: [], value: null, ticked: false },
    { rule: 'before its first value a double click sets the default', fresh: true, selector: '#gain-compensation', paramIdx: 13,
      act: doubleClickEvent('#gain-compensation'), sends: [[13, 1]], value: 1, ticked: true },
    { rule: 'a click on 1 sets 0', selector: '#eq-on-off', paramIdx: 0, given: 1,
      act: click('#eq-on-off'), sends: [[0, 0]], value: 0, ticked: false },
    { rule: 'a click on 0 sets 1', selector: '#eq-on-off', paramIdx: 0, given: 0,
      act: click('#eq-on-off'), sends: [[0, 1]], value: 1, ticked: true },
    { rule: 'a value between 0 and 1 shows unticked', selector: '#eq-hiss', paramIdx: 2, given: 0.7,
      act: nothing, sends: [], value: 0.7, ticked: false },
    { rule: 'a click on a value other than 0 sets 0', selector: '#eq-hiss', paramIdx: 2, given: 0.7,
      act: click('#eq-hiss'), sends: [[2, 0]], value: 0, ticked: false },
    { rule: 'Space toggles', selector: '#tape-hiss', paramIdx: 3, given: 1,
      act: press('#tape-hiss', 'Space'), sends: [[3, 0]], value: 0, ticked: false },
    { rule: 'Enter does nothing', selector: '#tape-hiss', paramIdx: 3, given: 0,
      act: press('#tape-hiss', 'Enter'), sends: [], value: 0, ticked: false },
    { rule: 'a right click does nothing', selector: '#cassette-on-off', paramIdx: 1, given: 1,
      act: click('#cassette-on-off', { button: 'right' }), sends: [], value: 1, ticked: true },
    { rule: 'a double click toggles twice and then sets the default', selector: '#eq-on-off', paramIdx: 0, given: 0,
      act: doubleClick('#eq-on-off'), sends: [[0, 1], [0, 0], [0, 1]], value: 1, ticked: true },
    { rule: 'a double click on the default sends nothing', selector: '#gain-compensation', paramIdx: 13, given: 1,
      act: doubleClickEvent('#gain-compensation'), sends: [], value: 1, ticked: true },
    { rule: 'the value it holds, from the plug-in, sends nothing', selector: '#eq-on-off', paramIdx: 0, given: 1,
      act: plugin(0, 1), sends: [], value: 1, ticked: true },
    { rule: 'a value from the plug-in above 1 is held as 1', selector: '#cassette-on-off', paramIdx: 1, given: 0,
      act: plugin(1, 1.5), value: 1, ticked: true },
    { rule: 'a value from the plug-in below 0 is held as 0', selector: '#cassette-on-off', paramIdx: 1, given: 1,
      act: plugin(1, -0.5), value: 0, ticked: false },
  ];
  await runTable(t, rows, ticked);
});

// The indicator's turn in degrees, or null while the knob is as drawn.
const knobAngle = (d, selector) => d.page.$eval(`${selector} .rotator`, (rotator) => {
  const transform = getComputedStyle(rotator).transform;
  if (transform === 'none') return null;
  const [a, b] = new DOMMatrix(transform).toFloat64Array();
  return Math.atan2(b, a) * 180 / Math.PI;
});

test('knob', async (t) => {
  const shows = async (d, row, value) => {
    const angle = await knobAngle(d, row.selector);
    if (value === null) assert.equal(angle, null, 'the indicator is not as drawn');
    else near(angle, -135 + 270 * value, 1e-3, 'angle');
    if (row.box !== undefined) assert.equal(await d.page.inputValue(`${row.selector}-val`), row.box);
  };
  const gain = (dB) => (dB + 15) / 30;
  const frequency = (hz) => Math.log(hz / 250) / Math.log(20);
  const rows = [
    { rule: 'before its first value a drag does nothing', fresh: true, selector: '#mid-gain', paramIdx: 6,
      act: drag('#mid-gain', [1]), sends: [], value: null, box: '' },
    { rule: 'before its first value Enter in the box applies what is typed', fresh: true, selector: '#low-shelf', paramIdx: 8,
      act: type('#low-shelf-val', '3', 'Enter'), sends: [[8, gain(3)]], value: gain(3), box: '3' },
    { rule: 'before its first value a double click sets the default', fresh: true, selector: '#high-shelf', paramIdx: 5,
      act: doubleClickEvent('#high-shelf'), sends: [[5, 0.5]], value: 0.5, box: '0' },
    { rule: 'before its first value an empty box left counts as 0, the lowest frequency', fresh: true, selector: '#mid-freq',
      paramIdx: 7, act: async (d) => { await d.page.click('#mid-freq-val'); await leaveBox(d); }, sends: [[7, 0]], value: 0, box: '250' },
    { rule: 'a drag one height up adds 0.125', selector: '#low-shelf', paramIdx: 8, given: 0.5,
      act: drag('#low-shelf', [1]), sends: { paramIdx: 8, up: true }, value: 0.625, tolerance: pixel('#low-shelf') },
    { rule: 'a drag two heights down takes 0.25', selector: '#low-shelf', paramIdx: 8, given: 0.5,
      act: drag('#low-shelf', [-2]), sends: { paramIdx: 8, up: false }, value: 0.25, tolerance: pixel('#low-shelf') },
    { rule: 'a drag with the right button does nothing', selector: '#low-shelf', paramIdx: 8, given: 0.5,
      act: drag('#low-shelf', [1], ['right']), sends: [], value: 0.5, box: '0' },
    { rule: 'a drag with both buttons does nothing', selector: '#low-shelf', paramIdx: 8, given: 0.5,
      act: drag('#low-shelf', [1], ['left', 'right']), sends: [], value: 0.5, box: '0' },
    { rule: 'moving over it without a button does nothing', selector: '#low-shelf', paramIdx: 8, given: 0.5,
      act: drag('#low-shelf', [1], []), sends: [], value: 0.5, box: '0' },
    { rule: 'Enter applies what is typed and the box shows it to the step', selector: '#high-shelf', paramIdx: 5, given: 0.5,
      act: type('#high-shelf-val', '2.34', 'Enter'), sends: [[5, gain(2.34)]], value: gain(2.34), box: '2.3' },
    { rule: 'leaving the box applies what it shows', selector: '#high-shelf', paramIdx: 5, given: gain(2.34),
      act: async (d) => { await d.page.focus('#high-shelf-val'); await leaveBox(d); }, sends: [[5, gain(2.3)]], value: gain(2.3), box: '2.3' },
    { rule: 'other keys in the box send nothing', selector: '#mid-gain', paramIdx: 6, given: 0.5,
      act: async (d) => { await type('#mid-gain-val', '7')(d); await d.page.keyboard.press('Escape'); await d.page.keyboard.press('ArrowUp'); },
      sends: [], value: 0.5 },
    { rule: 'the value it holds, from the plug-in, sends nothing and shows it again', selector: '#mid-gain', paramIdx: 6,
      act: async (d) => { await d.page.fill('#mid-gain-val', '9'); await plugin(6, 0.5)(d); }, sends: [], value: 0.5, box: '0' },
    { rule: 'a click selects the box\'s text', selector: '#mid-freq', paramIdx: 7, given: frequency(1000),
      act: type('#mid-freq-val', '2000', 'Enter'), sends: [[7, frequency(2000)]], value: frequency(2000), box: '2000' },
    { rule: 'a typed value above the range is clamped', selector: '#mid-freq', paramIdx: 7, given: frequency(1000),
      act: type('#mid-freq-val', '9000', 'Enter'), sends: [[7, 1]], value: 1, box: '5000' },
    { rule: 'a typed value below the range is clamped, even where it has no logarithm', selector: '#mid-freq', paramIdx: 7,
      given: frequency(1000), act: type('#mid-freq-val', '-5', 'Enter'), sends: [[7, 0]], value: 0, box: '250' },
    { rule: 'a double click sets the default', selector: '#mid-freq', paramIdx: 7, given: 0.9,
      act: doubleClick('#mid-freq'), sends: [[7, frequency(1000)]], value: frequency(1000), box: '1000' },
    { rule: 'a double click on the default sends nothing', selector: '#high-shelf', paramIdx: 5, given: 0.5,
      act: doubleClickEvent('#high-shelf'), sends: [], value: 0.5, box: '0' },
    { rule: 'a value from the plug-in above 1 is held as 1', selector: '#mid-gain', paramIdx: 6, given: 0.5,
      act: plugin(6, 1.5), value: 1, box: '15' },
    { rule: 'a value from the plug-in below 0 is held as 0', selector: '#mid-gain', paramIdx: 6, given: 0.5,
      act: plugin(6, -0.5), value: 0, box: '-15' },
  ];
  await runTable(t, rows, shows);
});

test('number box', async (t) => {
  const shows = async (d, row) => {
    if (row.box !== undefined) assert.equal(await d.page.inputValue(row.selector), row.box);
  };
  const gain = (dB) => (dB + 30) / 60;
  const rows = [
    { rule: 'before its first value Enter alone applies nothing, and an empty box left counts as 0 dB', fresh: true,
      selector: '#output-gain-val', paramIdx: 11,
      act: async (d) => {
        await d.page.click('#output-gain-val');
        await d.page.keyboard.press('Enter');
        await d.settle();
        assert.equal(await d.value(11), null, 'Enter applied the box');
        await leaveBox(d);
      },
      sends: [[11, 0.5]], value: 0.5, box: '0' },
    { rule: 'before its first value a drag does nothing', fresh: true, selector: '#input-gain-val', paramIdx: 4,
      act: drag('#input-gain-val', [1]), sends: [], value: null, box: '' },
    { rule: 'a drag one height up adds 0.125', selector: '#input-gain-val', paramIdx: 4, given: 0.5,
      act: drag('#input-gain-val', [1]), sends: { paramIdx: 4, up: true }, value: 0.625, tolerance: pixel('#input-gain-val') },
    { rule: 'a drag with the right button does nothing', selector: '#input-gain-val', paramIdx: 4, given: 0.5,
      act: drag('#input-gain-val', [1], ['right']), sends: [], value: 0.5, box: '0' },
    { rule: 'Enter applies nothing', selector: '#output-gain-val', paramIdx: 11, given: 0.5,
      act: type('#output-gain-val', '5', 'Enter'), sends: [], value: 0.5 },
    { rule: 'leaving the box applies what is typed and the box shows it to the step', selector: '#output-gain-val', paramIdx: 11,
      given: 0.5, act: async (d) => { await type('#output-gain-val', '-6.04')(d); await leaveBox(d); },
      sends: [[11, gain(-6.04)]], value: gain(-6.04), box: '-6' },
    { rule: 'a click selects the box\'s text', selector: '#output-gain-val', paramIdx: 11, given: gain(3),
      act: async (d) => { await type('#output-gain-val', '12')(d); await leaveBox(d); }, sends: [[11, gain(12)]], value: gain(12), box: '12' },
    { rule: 'an emptied box counts as 0 dB', selector: '#input-gain-val', paramIdx: 4, given: gain(6),
      act: async (d) => { await d.page.fill('#input-gain-val', ''); await leaveBox(d); }, sends: [[4, 0.5]], value: 0.5, box: '0' },
    { rule: 'a typed value below the range is clamped', selector: '#input-gain-val', paramIdx: 4, given: 0.5,
      act: async (d) => { await type('#input-gain-val', '-99')(d); await leaveBox(d); }, sends: [[4, 0]], value: 0, box: '-30' },
    { rule: 'a double click sets the default', selector: '#input-gain-val', paramIdx: 4, given: 0.75,
      act: doubleClickEvent('#input-gain-val'), sends: [[4, 0.5]], value: 0.5, box: '0' },
    { rule: 'the value it holds, from the plug-in, sends nothing and shows it again', selector: '#input-gain-val', paramIdx: 4,
      given: 0.5, act: async (d) => { await d.page.fill('#input-gain-val', '9'); await plugin(4, 0.5)(d); }, sends: [], value: 0.5, box: '0' },
  ];
  await runTable(t, rows, shows);
});

test('a number box shows the plain value to the step, halves upwards', async (t) => {
  // min -8, max 8: v = 0.5 +- 1/64 is exactly +-0.25, which lies halfway
  // between two tenths.
  const cases = [[0.5 + 1 / 64, '0.3'], [0.5 - 1 / 64, '-0.2'], [0.5, '0'], [1, '8'], [0.75, '4']];
  for (const [normalized, shown] of cases) {
    await t.test(`${normalized} shows ${shown}`, async () => {
      const box = await live.page.evaluate((v) => {
        const element = document.createElement('input');
        element.id = 'scratch-box';
        document.body.append(element);
        const paramData = { id: 99, min: -8, max: 8, default: 0, step: 0.1, displayType: 0, label: '' };
        new iDraggableInput({ id: 'scratch-box', paramData }).setValue(v);
        element.remove();
        return element.value;
      }, normalized);
      assert.equal(box, shown);
    });
  }
});

test('select', async (t) => {
  // Change events and edits in the order the page makes them.
  const watchChanges = (d, selector) => d.page.evaluate((id) => {
    window.seen = [];
    document.querySelector(id).addEventListener('change', () => window.seen.push('change'));
  }, selector);
  const shows = async (d, row) => {
    assert.equal(await d.page.inputValue(row.selector), row.option);
    if (row.changes !== undefined) assert.deepEqual(await d.page.evaluate(() => window.seen), row.changes);
  };
  const bodyClickFirst = (action) => async (d) => {
    await d.page.evaluate(() => {
      window.order = [];
      document.body.addEventListener('click', () => window.order.push('body click'), { once: true });
      window.unwatchedPost = window.IPlugSendMsg;
      window.IPlugSendMsg = (message) => { window.order.push(message.msg); window.unwatchedPost(message); };
    });
    await action(d);
    await d.page.evaluate(() => { window.IPlugSendMsg = window.unwatchedPost; });
  };
  const rows = [
    { rule: 'before its first value a chosen option is sent', fresh: true, selector: '#cassette-type', paramIdx: 10,
      act: bodyClickFirst(choose('#cassette-type', '2')), sends: [[10, 1]], value: 1, option: '2', order: ['body click', 'SPVFUI'] },
    { rule: 'before its first value a double click sets the default', fresh: true, selector: '#oversampling', paramIdx: 12,
      act: doubleClickEvent('#oversampling'), sends: [[12, 1]], value: 1, option: '3' },
    { rule: 'before its first value the down arrow chooses the next option', fresh: true, selector: '#routing', paramIdx: 14,
      act: press('#routing', 'ArrowDown'), sends: [[14, 1]], value: 1, option: '1' },
    { rule: 'before its first value a value from the plug-in selects its option without a change event', fresh: true,
      selector: '#cassette-speed', paramIdx: 9, act: async (d) => { await watchChanges(d, '#cassette-speed'); await plugin(9, 1)(d); },
      value: 1, option: '1', changes: [] },
    { rule: 'a chosen option is sent after a click on the page body', selector: '#routing', paramIdx: 14, given: 0,
      act: bodyClickFirst(choose('#routing', '1')), sends: [[14, 1]], value: 1, option: '1', order: ['body click', 'SPVFUI'] },
    { rule: 'an option of four is sent as its third', selector: '#oversampling', paramIdx: 12, given: 1,
      act: choose('#oversampling', '1'), sends: [[12, 1 / 3]], value: 1 / 3, option: '1' },
    { rule: 'the up arrow chooses the option before', selector: '#cassette-type', paramIdx: 10, given: 0.5,
      act: press('#cassette-type', 'ArrowUp'), sends: [[10, 0]], value: 0, option: '0' },
    { rule: 'a double click sets the default', selector: '#oversampling', paramIdx: 12, given: 0,
      act: doubleClickEvent('#oversampling'), sends: [[12, 1]], value: 1, option: '3' },
    { rule: 'a double click on the default sends nothing', selector: '#routing', paramIdx: 14, given: 0,
      act: doubleClickEvent('#routing'), sends: [], value: 0, option: '0' },
    { rule: 'a value from the plug-in selects the nearest option without a change event', selector: '#cassette-type',
      paramIdx: 10, given: 0, act: async (d) => { await watchChanges(d, '#cassette-type'); await plugin(10, 0.4)(d); },
      value: 0.4, option: '1', changes: [] },
    { rule: 'the value it holds, from the plug-in, sends nothing', selector: '#oversampling', paramIdx: 12, given: 2 / 3,
      act: plugin(12, 2 / 3), sends: [], value: 0.666667, option: '2' },
  ];
  for (const row of rows) {
    if (!row.order) continue;
    const act = row.act;
    row.act = async (d) => {
      await act(d);
      assert.deepEqual(await d.page.evaluate(() => window.order), row.order);
    };
  }
  await runTable(t, rows, shows);
});

test('segment meter', async (t) => {
  // Each row runs its script texts and reads the meter in one turn of the
  // page, so no decay comes in between; the meters' levels are the test's
  // own (the bridge's are kept from the page).
  const rows = [
    { rule: 'before its first level it rests below the lowest segment', meter: 'l-meter-in', tag: 0, script: '', value: -21, lit: [] },
    { rule: 'a level lights the segments it has reached, in whole units', meter: 'r-meter-in', tag: 1,
      script: 'SCVFD(1, 3.700000);', value: 3, lit: [3, 0, -3, -6, -10, -20] },
    { rule: 'a lower level is ignored', meter: 'l-meter-our', tag: 2,
      script: 'SCVFD(2, 3.700000); SCVFD(2, 1.200000);', value: 3, lit: [3, 0, -3, -6, -10, -20] },
    { rule: 'a level above the top is held at the top', meter: 'r-meter-out', tag: 3,
      script: 'SCVFD(3, 12.000000);', value: 8, lit: [8, 6, 3, 0, -3, -6, -10, -20] },
    { rule: 'a level below the range changes nothing', meter: 'l-meter-in', tag: 0,
      script: 'SCVFD(0, -25.000000); SCVFD(0, -20.500000);', value: -21, lit: [] },
    { rule: 'the lowest level lights the lowest segment', meter: 'l-meter-in', tag: 0,
      script: 'SCVFD(0, -20.000000);', value: -20, lit: [-20] },
    { rule: 'a double click does nothing', meter: 'r-meter-out', tag: 3,
      script: 'SCVFD(3, 12.000000); document.getElementById("r-meter-out").dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));',
      value: 8, lit: [8, 6, 3, 0, -3, -6, -10, -20] },
  ];
  for (const row of rows) {
    await t.test(row.rule, async () => {
      let shown;
      const sent = await fresh.sends(async (d) => {
        shown = await d.page.evaluate(([id, tag, script]) => {
          (0, eval)(script);
          const meter = GetControlByMessageId(tag);
          meter.updateMeter();
          const lit = [...document.getElementById(id).children]
            .filter((segment) => segment.classList.contains('meter-on'))
            .map((segment) => Number(segment.dataset.value));
          return { value: meter.getValue(), lit, messageId: Number(meter.getMessageIdx()) };
        }, [row.meter, row.tag, row.script]);
      });
      assert.deepEqual(sent, []);
      assert.deepEqual(shown, { value: row.value, lit: row.lit, messageId: row.tag });
    });
  }
});

test('a new meter rests below its lowest segment, and redraws only its segments', async (t) => {
  // Built on a scratch element whose segments the markup marks lit; the
  // value and the first redraw are read in the turn that builds it.
  const cases = [
    [{ minVal: '-10', maxVal: '6' }, -11, [false, false, false, false]],
    [{ minVal: '0', maxVal: '6', nrSegments: 2 }, -1, [false, false, true, true]],
  ];
  for (const [options, value, lit] of cases) {
    await t.test(JSON.stringify(options), async () => {
      const shown = await live.page.evaluate((meterOptions) => {
        const element = document.createElement('div');
        element.id = 'scratch-meter';
        element.innerHTML = [6, 3, 0, -10].map((level) => `<p class="meter-on" data-value="${level}">&nbsp;</p>`).join('');
        document.body.append(element);
        const meter = new iSegmentMeter({ id: 'scratch-meter', messageId: '7', ...meterOptions });
        const start = meter.getValue();
        meter.updateMeter();
        element.remove();
        return [start, [...element.children].map((segment) => segment.classList.contains('meter-on'))];
      }, options);
      assert.deepEqual(shown, [value, lit]);
    });
  }
});

test('dragging, for the knob and the number box alike', async (t) => {
  // The pointer and capture state of one draggable element.
  const state = (d, selector, paramIdx) => d.page.evaluate(([id, index]) => {
    const element = document.querySelector(id);
    return {
      cursor: element.style.cursor,
      captured: GetControlByParamId(index).isCaptured(),
      marked: element.classList.contains('captured-control'),
    };
  }, [selector, paramIdx]);
  const centre = async (d, selector) => {
    const box = await d.page.locator(selector).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  // A synthetic touch on the element or the document.
  const touch = (d, type, selector, target, y) => d.page.evaluate(([kind, id, on, clientY]) => {
    const element = document.querySelector(id);
    const where = on === 'element' ? element : document.body;
    const box = element.getBoundingClientRect();
    const point = new Touch({ identifier: 1, target: element, clientX: box.left + box.width / 2, clientY });
    where.dispatchEvent(new TouchEvent(kind, { bubbles: true, cancelable: true, changedTouches: [point], touches: [point] }));
  }, [type, selector, target, y]);

  for (const [selector, paramIdx] of [['#mid-gain', 6], ['#output-gain-val', 11]]) {
    await t.test(`${selector}: the cursor shows the drag only while nothing is captured`, async () => {
      await live.fromPlugin(paramIdx, 0.5);
      const { x, y } = await centre(live, selector);
      await live.page.mouse.move(x, y);
      assert.deepEqual(await state(live, selector, paramIdx), { cursor: 'ns-resize', captured: false, marked: false });
      await live.page.mouse.down();
      assert.deepEqual(await state(live, selector, paramIdx), { cursor: 'ns-resize', captured: true, marked: true });
      await live.page.mouse.move(5, 5);
      assert.equal((await state(live, selector, paramIdx)).cursor, 'ns-resize');
      await live.page.mouse.up();
      assert.deepEqual(await state(live, selector, paramIdx), { cursor: 'ns-resize', captured: false, marked: false });
      await live.page.mouse.move(x, y);
      await live.page.mouse.move(5, 5);
      assert.equal((await state(live, selector, paramIdx)).cursor, 'initial');
    });

    await t.test(`${selector}: a press with another button captures too, and a release anywhere ends it`, async () => {
      await live.fromPlugin(paramIdx, 0.5);
      const { x, y } = await centre(live, selector);
      await live.page.mouse.move(x, y);
      await live.page.mouse.down({ button: 'middle' });
      assert.equal((await state(live, selector, paramIdx)).captured, true);
      await live.page.mouse.move(5, 5);
      await live.page.mouse.up({ button: 'middle' });
      assert.deepEqual(await state(live, selector, paramIdx), { cursor: 'ns-resize', captured: false, marked: false });
      assert.equal(await live.value(paramIdx), 0.5);
    });

    await t.test(`${selector}: while captured, entering and leaving leave the cursor as it is`, async () => {
      const { x, y } = await centre(live, selector);
      await live.page.mouse.move(x, y);
      await live.page.mouse.move(5, 5);
      await touch(live, 'touchstart', selector, 'element', y);
      await live.page.mouse.move(x, y);
      const entered = await state(live, selector, paramIdx);
      await touch(live, 'touchend', selector, 'element', y);
      assert.deepEqual(entered, { cursor: 'initial', captured: true, marked: true });
      await live.page.mouse.move(5, 5);
      await live.page.mouse.move(x, y);
      await touch(live, 'touchstart', selector, 'element', y);
      await live.page.mouse.move(5, 5);
      const left = await state(live, selector, paramIdx);
      await touch(live, 'touchend', selector, 'element', y);
      assert.deepEqual(left, { cursor: 'ns-resize', captured: true, marked: true });
    });

    await t.test(`${selector}: a move with the primary button alone has its default prevented`, async () => {
      const prevented = await live.page.evaluate(([id, index]) => {
        const element = document.querySelector(id);
        const box = element.getBoundingClientRect();
        const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, bubbles: true, cancelable: true };
        element.dispatchEvent(new MouseEvent('mousedown', { ...at, buttons: 1 }));
        const moves = [1, 0, 2].map((buttons) =>
          !document.dispatchEvent(new MouseEvent('mousemove', { ...at, clientY: at.clientY - 1, buttons })));
        document.dispatchEvent(new MouseEvent('mouseup', { ...at, buttons: 0 }));
        return [moves, GetControlByParamId(index).isCaptured()];
      }, [selector, paramIdx]);
      assert.deepEqual(prevented, [[true, false, false], false]);
    });

    await t.test(`${selector}: a touch drags, and only its end on the element releases it`, async () => {
      await live.fromPlugin(paramIdx, 0.5);
      const height = await live.height(selector);
      const { y } = await centre(live, selector);
      const sent = await live.sends(async (d) => {
        await touch(d, 'touchstart', selector, 'element', y);
        await touch(d, 'touchmove', selector, 'document', y - height);
        await touch(d, 'touchend', selector, 'document', y - height);
        assert.equal((await state(d, selector, paramIdx)).captured, true);
        await touch(d, 'touchend', selector, 'element', y - height);
        assert.equal((await state(d, selector, paramIdx)).captured, false);
      });
      // Touch positions are held in single precision.
      checkSent(sent, [[paramIdx, 0.625]], undefined, 1e-6);
    });
  }
});

test('a change callback gets the plain value of every change and nothing else', async () => {
  const calls = await live.page.evaluate(() => {
    const knob = GetControlByParamId(7);
    const seen = [];
    SPVFD(7, 0.5);
    knob.setChangeCallback((plain) => seen.push(plain));
    SPVFD(7, 1.0);
    SPVFD(7, 1.0);
    document.getElementById('mid-freq-val').value = '250';
    document.getElementById('mid-freq-val').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    knob.setChangeCallback(() => {});
    return seen;
  });
  assert.equal(calls.length, 2);
  near(calls[0], 5000, 1e-9, 'first change');
  near(calls[1], 250, 1e-9, 'second change');
});
