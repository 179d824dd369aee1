// The layout at every editor size the plug-in allows (400 x 300 to
// 1600 x 1200, any shape): the page never scrolls, every control and label is
// whole, visible and inside its panel, texts fit their boxes, the footer holds
// its pictures and the panels keep their shares of the window.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { EditorSession } from './session.mjs';

const corners = [[400, 300], [1600, 300], [400, 1200], [1600, 1200]];
const fourByThree = [[640, 480], [800, 600], [1000, 750], [1200, 900]];
const otherShapes = [[1600, 600], [1000, 400], [600, 1000], [1200, 1100]];

let session;
let page;
before(async () => {
  // The widest and lowest window first: the page opens there as well as
  // being resized to it.
  session = await EditorSession.open({ viewport: { width: 1600, height: 300 }, liveMeters: false });
  page = session.page;
  // The widest texts the number boxes can show.
  for (const [paramIdx, normalized] of [[4, 0.0025], [11, 0.0025], [5, 0.004], [6, 0.004], [7, 1], [8, 0.004]]) {
    await session.hostSets(paramIdx, normalized);
  }
});
after(async () => { assert.equal(await session.close(), 0); });

const sizes = [...corners, ...fourByThree, ...otherShapes];

// Everything that is wrong with the layout at the current size, as texts.
const layoutFaults = () => page.evaluate(async () => {
  await document.fonts.ready;
  const faults = [];
  const slack = 0.5;
  const rect = (element) => element.getBoundingClientRect();
  const inside = (inner, outer) => inner.left >= outer.left - slack && inner.top >= outer.top - slack
    && inner.right <= outer.right + slack && inner.bottom <= outer.bottom + slack;
  const name = (element) => {
    const text = element.textContent.trim();
    return element.id ? `#${element.id}` : element.tagName.toLowerCase() + (text ? ` "${text}"` : '');
  };
  const viewport = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };

  for (const scroller of [document.scrollingElement, document.body]) {
    if (scroller.scrollWidth > scroller.clientWidth || scroller.scrollHeight > scroller.clientHeight) {
      faults.push(`${scroller.tagName.toLowerCase()} scrolls: ${scroller.scrollWidth} x ${scroller.scrollHeight} in ${scroller.clientWidth} x ${scroller.clientHeight}`);
    }
  }

  // Bootstrap's rows reach a little into the panels' sides by design (their
  // gutters are empty); what is shown in them is checked one by one below.
  const boxes = ['#eq-container', '#cassette', '#extra-controls', '#meters', 'footer', '.meter-face', '#cassette-container'];
  for (const box of boxes.map((selector) => document.querySelector(selector))) {
    if (box.scrollHeight > box.clientHeight) faults.push(`${name(box)} overflows: ${box.scrollHeight} px in ${box.clientHeight}`);
  }

  // Controls, their number boxes, labels and headings: whole, in the window,
  // in their panel and not covered by anything else.
  const shown = [...document.querySelectorAll('[data-controltype], [id$="-val"], label, h4, .input-group-text')];
  for (const element of shown) {
    const box = rect(element);
    const panel = element.closest('#eq-container, #cassette, #extra-controls, #meters');
    if (box.width < 1 || box.height < 1) faults.push(`${name(element)} has no size`);
    else if (!inside(box, viewport)) faults.push(`${name(element)} leaves the window`);
    else if (!inside(box, rect(panel))) faults.push(`${name(element)} leaves ${name(panel)}`);
    else {
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      if (!element.contains(hit) && !hit?.contains(element)) faults.push(`${name(element)} is covered by ${hit && name(hit)}`);
    }
  }

  // Texts measured in the font their box uses.
  const context = document.createElement('canvas').getContext('2d');
  const textWidth = (text, style) => {
    context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    return context.measureText(text).width;
  };
  const px = (text) => parseFloat(text);
  // The left edge of a select's arrow, from its background position and size
  // (the first layer), in the padding box.
  const arrowLeft = (select, style) => {
    const width = px(style.backgroundSize.split(' ')[0]);
    const position = style.backgroundPosition.split(',')[0].trim();
    const fromRight = position.match(/^calc\(100% - ([\d.]+)px\)/);
    if (fromRight) return select.clientWidth - px(fromRight[1]) - width;
    const percent = position.match(/^([\d.]+)%/);
    if (percent) return (select.clientWidth - width) * px(percent[1]) / 100;
    return px(position);
  };
  for (const select of document.querySelectorAll('select')) {
    const style = getComputedStyle(select);
    const textEnd = Math.min(arrowLeft(select, style), select.clientWidth - px(style.paddingRight));
    for (const option of select.options) {
      const end = px(style.paddingLeft) + textWidth(option.text, style);
      if (end > textEnd + slack) faults.push(`"${option.text}" in #${select.id} runs ${(end - textEnd).toFixed(1)} px under the arrow`);
    }
  }
  for (const box of document.querySelectorAll('input[type=number]')) {
    const style = getComputedStyle(box);
    const room = box.clientWidth - px(style.paddingLeft) - px(style.paddingRight);
    if (textWidth(box.value, style) > room + slack) faults.push(`"${box.value}" does not fit #${box.id}`);
  }

  const footer = rect(document.querySelector('footer'));
  for (const picture of document.querySelectorAll('footer img')) {
    if (!inside(rect(picture), footer)) faults.push(`${picture.alt} leaves the footer`);
  }
  return faults;
});

// Each panel's share of the page.
const shares = () => page.evaluate(() => {
  const outer = (id) => document.getElementById(id).getBoundingClientRect();
  const row = document.getElementById('eq-container').parentElement.getBoundingClientRect();
  const body = document.body.getBoundingClientRect();
  return {
    equalizer: outer('eq-container').width / row.width,
    meters: outer('meters').width / row.width,
    rowHeight: row.height / body.height,
    footerHeight: document.querySelector('footer').getBoundingClientRect().height / body.height,
  };
});

// The footer wordmark's drawn shape against the picture's 389 x 30.
const wordmarkShape = () => page.evaluate(() => {
  const box = document.querySelector('footer .plug-logo').getBoundingClientRect();
  return (box.width / box.height) / (389 / 30);
});

test('at 1600 x 300 as opened, nothing is out of reach', async () => {
  const boxes = ['#input-gain-val', '#output-gain-val', '#high-shelf-val', '#mid-gain-val', '#mid-freq-val', '#low-shelf-val'];
  const shown = await Promise.all(boxes.map((box) => page.inputValue(box)));
  assert.deepEqual(shown, ['-29.8', '-29.8', '-14.9', '-14.9', '5000', '-14.9']);
  assert.deepEqual(await layoutFaults(), []);
});

test('every size inside the limits lays out whole', async (t) => {
  for (const [width, height] of sizes) {
    await t.test(`${width} x ${height}`, async () => {
      await page.setViewportSize({ width, height });
      assert.deepEqual(await layoutFaults(), []);
      const expected = { equalizer: 1 / 4, meters: 1 / 6, rowHeight: 0.85, footerHeight: 0.15 };
      const measured = await shares();
      for (const [part, share] of Object.entries(expected)) {
        assert.ok(Math.abs(measured[part] - share) < 0.005, `${part} ${measured[part]} is not ${share}`);
      }
      assert.ok(Math.abs(await wordmarkShape() - 1) < 0.02, 'the wordmark is drawn out of shape');
    });
  }
});

test('no network request and no console error', () => {
  assert.deepEqual(session.problems, []);
});
