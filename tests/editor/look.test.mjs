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

// WCAG contrast ratio of the maker's logo's dark lettering against the
// ground it is shown on: the picture is drawn as the browser filters and
// fades the element, over the colour of its nearest opaque ancestor, and the
// median is taken over the pixels that are opaque dark lettering in the
// picture itself.
const letteringContrast = (page, selector) => page.evaluate(async (logoSelector) => {
  const logo = document.querySelector(logoSelector);
  await logo.decode();
  const { naturalWidth: width, naturalHeight: height } = logo;
  const pixels = (draw) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    draw(context);
    return context.getImageData(0, 0, width, height).data;
  };
  let ground = logo.parentElement;
  while (getComputedStyle(ground).backgroundColor.match(/rgba\(.*, 0\)$/)) ground = ground.parentElement;
  const groundColour = getComputedStyle(ground).backgroundColor;
  const style = getComputedStyle(logo);
  const picture = pixels((context) => context.drawImage(logo, 0, 0));
  const shown = pixels((context) => {
    context.fillStyle = groundColour;
    context.fillRect(0, 0, width, height);
    context.filter = style.filter;
    context.globalAlpha = Number(style.opacity);
    context.drawImage(logo, 0, 0);
  });
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = (data, i) => 0.2126 * channel(data[i]) + 0.7152 * channel(data[i + 1]) + 0.0722 * channel(data[i + 2]);
  const groundLuminance = luminance(shown, 0);
  const ratios = [];
  for (let i = 0; i < picture.length; i += 4) {
    if (picture[i + 3] === 255 && luminance(picture, i) < 0.05) {
      const lettering = luminance(shown, i);
      ratios.push((Math.max(lettering, groundLuminance) + 0.05) / (Math.min(lettering, groundLuminance) + 0.05));
    }
  }
  ratios.sort((a, b) => a - b);
  return { ratio: ratios[Math.floor(ratios.length / 2)], pixels: ratios.length };
}, selector);

test('the maker\'s logo is treated alike in the footer and the about box, and its lettering stands out', async (t) => {
  for (const colorScheme of ['dark', 'light']) {
    await t.test(colorScheme, async () => {
      await withSession({ colorScheme }, async (session, page) => {
        const treatment = (selector) => page.evaluate((logoSelector) => {
          const style = getComputedStyle(document.querySelector(logoSelector));
          return [style.filter, style.opacity];
        }, selector);
        for (const logo of ['#logo', '#aboutModal .zelvar-logo']) {
          const { ratio, pixels } = await letteringContrast(page, logo);
          assert.ok(pixels > 1000, `${logo}: too little lettering found (${pixels} pixels)`);
          assert.ok(ratio >= 3, `${logo}: lettering contrast ${ratio.toFixed(2)}:1 in the ${colorScheme} scheme`);
        }
        assert.deepEqual(await treatment('#aboutModal .zelvar-logo'), await treatment('#logo'));
      });
    });
  }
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
