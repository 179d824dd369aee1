// Colour schemes, the about box, the layout at several window sizes, and the
// screenshots of both schemes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { EditorSession } from './session.mjs';

async function withSession(options, use) {
  const session = await EditorSession.open(options);
  try {
    await use(session, session.page);
    assert.deepEqual(session.problems, []);
  } finally {
    assert.equal(await session.close(), 0);
  }
}

const colours = (page) => page.evaluate(() => {
  const style = (selector) => getComputedStyle(document.querySelector(selector));
  return {
    theme: document.documentElement.dataset.bsTheme,
    border: getComputedStyle(document.body).getPropertyValue('--bs-border-color').trim(),
    cassetteLines: style('#cassette svg').stroke,
    primary: style('.knob-indicator').fill,
    wordmark: [style('.plug-logo').filter, style('.plug-logo').opacity],
    logo: [style('#logo').filter, style('#logo').opacity],
  };
});

const light = {
  theme: 'light',
  border: 'rgb(200,200,200)',
  cassetteLines: 'rgb(0, 0, 0)',
  primary: 'rgb(255, 205, 67)',
  wordmark: ['none', '1'],
  logo: ['none', '0.8'],
};
const dark = {
  theme: 'dark',
  border: 'rgba(128,128,128,1)',
  cassetteLines: 'rgb(128, 128, 128)',
  primary: 'rgb(255, 205, 67)',
  wordmark: ['invert(1)', '0.5'],
  logo: ['grayscale(1) invert(1) brightness(0.5)', '1'],
};

test('the page follows the system\'s colour scheme without reloading', async () => {
  await withSession({ colorScheme: 'light' }, async (session, page) => {
    assert.deepEqual(await colours(page), light);
    await page.evaluate(() => { window.sameDocument = true; });
    for (const [scheme, expected] of [['dark', dark], ['light', light]]) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForFunction((theme) => document.documentElement.dataset.bsTheme === theme, scheme);
      assert.deepEqual(await colours(page), expected);
    }
    assert.equal(await page.evaluate(() => window.sameDocument), true);
  });
});

test('the wordmark opens the about box and "Ok" closes it', async () => {
  await withSession({}, async (session, page) => {
    const info = await page.evaluate(() => document.plugInfo);
    await page.click('footer .plug-logo');
    const modal = page.locator('#aboutModal');
    await modal.locator('#aboutModalOk').waitFor({ state: 'visible' });
    const text = await modal.locator('.modal-body p').innerText();
    assert.equal(text, `Version 1.0.1\n${info.copyright}\nBuilt on ${info.buildDate}`);
    assert.equal(await modal.locator('.modal-title').innerText(), 'About');
    await page.click('#aboutModalOk');
    await modal.waitFor({ state: 'hidden' });
  });
});

// Each panel's share of the page.
const layout = (page) => page.evaluate(() => {
  const outer = (id) => document.getElementById(id).getBoundingClientRect();
  const row = document.getElementById('eq-container').parentElement.getBoundingClientRect();
  const footer = document.querySelector('footer').getBoundingClientRect();
  const page = document.body.getBoundingClientRect();
  const scroller = document.scrollingElement;
  return {
    scrolls: scroller.scrollHeight > scroller.clientHeight || scroller.scrollWidth > scroller.clientWidth
      || document.body.scrollHeight > document.body.clientHeight,
    equalizer: outer('eq-container').width / row.width,
    meters: outer('meters').width / row.width,
    rowHeight: row.height / page.height,
    footerHeight: footer.height / page.height,
  };
});

test('the page never scrolls and the panels keep their proportions', async (t) => {
  for (const [width, height] of [[800, 600], [1000, 750], [400, 300]]) {
    await t.test(`${width} x ${height}`, async () => {
      await withSession({ viewport: { width, height } }, async (session, page) => {
        const shares = await layout(page);
        assert.equal(shares.scrolls, false);
        const expected = { equalizer: 1 / 4, meters: 1 / 6, rowHeight: 0.85, footerHeight: 0.15 };
        for (const [name, share] of Object.entries(expected)) {
          assert.ok(Math.abs(shares[name] - share) < 0.005, `${name} ${shares[name]} is not ${share}`);
        }
      });
    });
  }
});

test('screenshots at 800 x 600 in both schemes', async (t) => {
  for (const colorScheme of ['dark', 'light']) {
    await t.test(colorScheme, async () => {
      await withSession({ colorScheme }, async (session, page) => {
        // The demo signal plays through the instance: let the meters rise.
        await page.waitForTimeout(1000);
        await session.screenshot(`editor-${colorScheme}.png`);
      });
    });
  }
});
