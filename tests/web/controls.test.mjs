// The page's own controls (pause, mute, save, fullscreen, help), what it
// tells a screen reader, the clock, and the page offline.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  HEIGHT, SLACK_MS, WIDTH, awaitPicture, decodePng, expectedPicture, launchBrowser, openPage,
  openProfilePage, snapshot, typeKeys, watchProblems,
} from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const virtualMs = (page) => page.evaluate(() => window.orbiline.virtualMs);
const loudest = (sound) => Math.max(0, ...sound.samples.map(Math.abs));

test('Pause holds the picture and virtual time, and the page pauses itself when hidden', async () => {
  const { page, problems, close } = await openPage(browser, '?second=13');
  try {
    // The show changes the picture at every frame.
    await typeKeys(page, '3{Enter}');
    await page.waitForTimeout(1000);
    const pause = page.getByRole('button', { name: 'Pause' });
    await pause.click();
    await page.waitForTimeout(200);
    const held = { picture: await snapshot(page), at: await virtualMs(page) };
    await page.waitForTimeout(2000);
    assert.ok(held.picture.equals(await snapshot(page)), 'the picture holds for 2 s');
    assert.equal(await virtualMs(page), held.at, 'virtual time stands still');
    assert.match(await page.textContent('#status'), /^Paused\. Press Resume to go on\.$/);
    // Keys typed while paused are not kept for later.
    await page.keyboard.press('Escape');

    const wallBefore = Date.now();
    await page.getByRole('button', { name: 'Resume' }).click();
    await page.waitForTimeout(1500);
    const ran = (await virtualMs(page)) - held.at;
    const wall = Date.now() - wallBefore;
    // Going on at the wall clock's pace, not racing to make up the pause.
    assert.ok(ran > 0.5 * wall && ran < 1.2 * wall, `${ran} ms of virtual time in ${wall} ms`);
    assert.ok(!held.picture.equals(await snapshot(page)), 'the show goes on');
    assert.equal(await page.evaluate(() => window.orbiline.endedWith), null);
    assert.match(await page.textContent('#status'), /^$/);

    // A hidden page pauses by itself and says so.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForTimeout(200);
    const hidden = await virtualMs(page);
    await page.waitForTimeout(1000);
    assert.equal(await virtualMs(page), hidden, 'virtual time stands still while hidden');
    assert.match(await page.textContent('#status'), /^Paused while the page was hidden\./);
    assert.ok(await page.getByRole('button', { name: 'Resume' }).isVisible());
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test('Pause stops a sounding tone', async () => {
  const { page, problems, close } = await openPage(browser, '?second=5');
  try {
    await typeKeys(page, '4');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.orbiline.lastTone !== null, null, { timeout: 3000 });
    await page.getByRole('button', { name: 'Pause' }).click();
    await page.waitForFunction(() => window.orbiline.sound().state === 'suspended', null,
      { timeout: 3000 });
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test('Mute silences the tone, is remembered, and Unmute brings it back', async () => {
  const { page, problems, close } = await openPage(browser, '?second=5');
  // A refused menu answer beeps for 0.22 s; the loudest sample while it lasts.
  async function beepLoudness() {
    await typeKeys(page, '4');
    const before = await page.evaluate(() => window.orbiline.lastTone?.at ?? -1);
    await page.keyboard.press('Enter');
    await page.waitForFunction((t) => (window.orbiline.lastTone?.at ?? -1) > t, before,
      { timeout: 3000 });
    let peak = 0;
    for (const until = Date.now() + 200; Date.now() < until;) {
      peak = Math.max(peak, loudest(await page.evaluate(() => window.orbiline.sound())));
    }
    return peak;
  }
  try {
    const mute = page.getByRole('button', { name: 'Mute' });
    await mute.click();
    assert.equal(await mute.getAttribute('aria-pressed'), 'true');
    assert.ok(await beepLoudness() < 0.001, 'muted, the speaker is silent');

    await page.reload();
    assert.equal(await mute.getAttribute('aria-pressed'), 'true', 'the mute is remembered');
    assert.ok(await beepLoudness() < 0.001, 'still silent after a reload');
    await mute.click();
    assert.equal(await mute.getAttribute('aria-pressed'), 'false');
    assert.ok(await beepLoudness() > 0.05, 'unmuted, the beep sounds');
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test('Save picture downloads the picture at 1280 x 960, named by date and time', async () => {
  const keys = '2{Enter}3{Enter}2{Enter}';
  const expected = expectedPicture(7, keys);
  const { page, problems, close } = await openPage(browser, '?second=7', { acceptDownloads: true });
  try {
    await typeKeys(page, keys);
    assert.equal(await awaitPicture(page, expected.rgb, 'before-save', expected.virtualMs + SLACK_MS), 0);
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.getByRole('button', { name: 'Save picture' }).click()]);
    assert.match(download.suggestedFilename(), /^orbiline-\d{4}-\d\d-\d\d-\d{6}\.png$/);
    const saved = decodePng(fs.readFileSync(await download.path()));
    assert.deepEqual([saved.width, saved.height], [1280, 960]);
    // Each pixel of the picture is a 4 x 4.8 block; its middle keeps the
    // pixel's colour.
    let differing = 0;
    for (let y = 0; y < HEIGHT; y++) {
      const sy = Math.floor(y * 4.8 + 2.4);
      for (let x = 0; x < WIDTH; x++) {
        const at = (sy * 1280 + x * 4 + 2) * 3, want = (y * WIDTH + x) * 3;
        if (saved.rgb.compare(expected.rgb, want, want + 3, at, at + 3) !== 0) differing++;
      }
    }
    assert.equal(differing, 0, `${differing} pixels of the saved picture differ`);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test('Fullscreen fills the screen with the picture still 4:3, and goes back', async () => {
  const { page, problems, close } = await openPage(browser, '?second=7');
  try {
    const button = page.getByRole('button', { name: 'Fullscreen' });
    // The button shows the state once the browser has changed it.
    const pressed = (state) => page.waitForFunction((state) =>
      document.getElementById('fullscreen').getAttribute('aria-pressed') === state, state);
    await button.click();
    await pressed('true');
    assert.equal(await page.evaluate(() => document.fullscreenElement?.id), 'app');
    const app = await page.locator('#app').boundingBox();
    const screen = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
    assert.deepEqual([app.width, app.height], screen, 'the page\'s player fills the screen');
    const box = await page.locator('#screen').boundingBox();
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3 (${box.width} x ${box.height})`);
    await button.click();
    await pressed('false');
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// The live region's rows as text, blank rows left out.
const spokenRows = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#spoken > div')].map((row) => row.textContent)
    .filter((text) => text !== ''));
const replayRows = (text) => text.map((row) => row.trimEnd()).filter((row) => row !== '');

test('a screen reader hears the text the program prints, and the page explains itself', async () => {
  const { page, problems, close } = await openPage(browser, '?second=7');
  try {
    const live = page.locator('#spoken');
    assert.equal(await live.getAttribute('aria-live'), 'polite');
    for (const keys of ['', '2{Enter}1,2{Enter}']) {
      const expected = replayRows(expectedPicture(7, keys).text);
      await typeKeys(page, keys);
      let rows;
      for (const until = Date.now() + 5000; Date.now() < until;) {
        rows = await spokenRows(page);
        if (JSON.stringify(rows) === JSON.stringify(expected)) break;
        await page.waitForTimeout(100);
      }
      assert.deepEqual(rows, expected);
      if (keys) assert.ok(rows.includes('?Redo from start'));
    }

    assert.equal(await page.getByRole('heading', { level: 1 }).textContent(), 'Orbiline');
    assert.match(await page.getByRole('img').getAttribute('aria-label'), /Orbiline screen/);
    const help = page.getByRole('dialog', { name: 'How to play Orbiline' });
    assert.ok(await help.isHidden());
    await page.getByRole('button', { name: 'Help' }).click();
    assert.ok(await help.isVisible(), 'the help opens');
    assert.match(await help.textContent(), /\?second=N/);
    const source = help.getByRole('link', { name: 'The source of Orbiline' });
    const href = await source.getAttribute('href');
    assert.ok(!/^[a-z]+:|^\/\//i.test(href), `the source link is relative (${href})`);
    const archive = await page.request.get(new URL(href, page.url()).href);
    assert.equal(archive.status(), 200);
    assert.deepEqual([...(await archive.body()).subarray(0, 2)], [0x1f, 0x8b], 'a gzip file');
    await help.getByRole('button', { name: 'Close' }).click();
    assert.ok(await help.isHidden(), 'the help closes');
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

describe('the clock\'s second is rounded to the nearest second', () => {
  const keys = '2{Enter}3{Enter}2{Enter}';
  // 2024-03-01 12:00:07 UTC, and fractions of a second after it.
  const seven = Date.UTC(2024, 2, 1, 12, 0, 7);
  const cases = [{ at: seven + 400, second: 7 }, { at: seven + 600, second: 8 }];
  test('seconds 7 and 8 give different mazes', () => {
    assert.notDeepEqual(expectedPicture(7, keys).rgb, expectedPicture(8, keys).rgb);
  });
  for (const c of cases) {
    test(`at ${(c.at % 60000) / 1000} s the maze is second ${c.second}'s`, async () => {
      const expected = expectedPicture(c.second, keys);
      const context = await browser.newContext();
      await context.addInitScript((at) => { Date.now = () => at; }, c.at);
      const page = await context.newPage();
      try {
        await page.goto(new URL('./', process.env.ORBILINE_WEB_URL).href);
        await typeKeys(page, keys);
        assert.equal(await awaitPicture(page, expected.rgb, `clock-${c.second}`,
          expected.virtualMs + SLACK_MS), 0);
        assert.equal(await page.evaluate(() => window.orbiline.second), c.second);
      } finally {
        await context.close();
      }
    });
  }
});

test('offline: installable, and once loaded the page starts with no network', async () => {
  const menu = expectedPicture(9, '');
  const { page, context, problems, close } = await openProfilePage('?second=9');
  try {
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'the manifest and worker are accepted');
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    await cdp.detach();

    await context.setOffline(true);
    await page.reload();
    assert.equal(await awaitPicture(page, menu.rgb, 'offline-menu', SLACK_MS), 0);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null),
      'the worker served the page');
    // The page keeps working: a maze is built with no network.
    const keys = '2{Enter}3{Enter}2{Enter}';
    const route = expectedPicture(9, keys);
    await typeKeys(page, keys);
    assert.equal(await awaitPicture(page, route.rgb, 'offline-route', route.virtualMs + SLACK_MS), 0);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// Each colour of `colour` stands for one grey of `grey`, brighter for
// brighter: the picture as a grey monochrome monitor shows it.
function greyOfEachColour(colour, grey) {
  const seen = new Map();
  for (let i = 0; i < colour.length; i += 3) {
    assert.ok(grey[i] === grey[i + 1] && grey[i + 1] === grey[i + 2], `pixel ${i / 3} is grey`);
    const key = colour.readUIntBE(i, 3);
    if (!seen.has(key)) seen.set(key, grey[i]);
    assert.equal(grey[i], seen.get(key), `colour ${key.toString(16)} is always one grey`);
  }
  const bright = (c) => 299 * (c >> 16) + 587 * ((c >> 8) & 255) + 114 * (c & 255);
  const colours = [...seen.keys()].sort((a, b) => bright(a) - bright(b));
  for (let i = 1; i < colours.length; i++) {
    assert.ok(seen.get(colours[i]) > seen.get(colours[i - 1]), 'brighter colours show brighter');
  }
  return seen.size;
}

test('Monitor colours and calm: chosen in the settings and remembered; calm follows reduced motion', async () => {
  const menu = expectedPicture(7, '');
  const { page, problems, close } =
    await openPage(browser, '?second=7', { reducedMotion: 'reduce' });
  const openSettings = () => page.getByRole('button', { name: 'Help' }).click();
  try {
    // Reduced motion asked for: calm from the start, and it comes to rest on
    // the very picture.
    await openSettings();
    const calm = page.getByLabel(/Calm:/);
    assert.equal(await calm.isChecked(), true);
    assert.match(await page.evaluate(() => window.orbiline.settings()), /calm=1/);
    assert.equal(await awaitPicture(page, menu.rgb, 'calm-menu', 8000), 0);

    await page.getByLabel('Monitor').selectOption('grey');
    await page.waitForFunction(() => /monitor=grey/.test(window.orbiline.settings()));
    await page.waitForTimeout(1000);
    assert.ok(greyOfEachColour(menu.rgb, await snapshot(page)) >= 2);

    // Remembered for the next visit; calm, never chosen, still follows the
    // system; chosen off, it stays off.
    await page.reload();
    await page.waitForFunction(() => window.orbiline.framesShown > 0);
    await openSettings();
    assert.equal(await page.getByLabel('Monitor').inputValue(), 'grey');
    assert.equal(await calm.isChecked(), true);
    await calm.uncheck();
    assert.equal(await page.evaluate(() => localStorage.getItem('orbiline.calm')), '0');
    assert.doesNotMatch(await page.evaluate(() => window.orbiline.settings()), /calm=1/);
    await page.reload();
    await openSettings();
    assert.equal(await calm.isChecked(), false);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
  // Without the wish for reduced motion, no calm; the address chooses too.
  const plain = await openPage(browser, '?second=7&monitor=amber', { reducedMotion: 'no-preference' });
  try {
    await plain.page.getByRole('button', { name: 'Help' }).click();
    assert.equal(await plain.page.getByLabel(/Calm:/).isChecked(), false);
    assert.equal(await plain.page.getByLabel('Monitor').inputValue(), 'amber');
    assert.deepEqual(plain.problems, []);
  } finally {
    await plain.close();
  }
});

describe('Share this maze: the share sheet where there is one, else the link copied', () => {
  const keys = '2{Enter}3{Enter}2{Enter}';
  const cases = [
    { name: 'a phone\'s share sheet', sheet: true },
    { name: 'no share sheet: the clipboard', sheet: false },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const context = await browser.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
      await context.addInitScript((sheet) => {
        // The system's sheet, standing in for a phone's: it records what it
        // was given.
        if (sheet) navigator.share = async (data) => { window.shared = data; };
        else delete Navigator.prototype.share;
      }, c.sheet);
      const page = await context.newPage();
      const problems = watchProblems(page);
      try {
        await page.goto(new URL('?second=7', process.env.ORBILINE_WEB_URL).href);
        await typeKeys(page, keys);
        const share = page.getByRole('link', { name: 'Share this maze' });
        await share.waitFor({ state: 'visible', timeout: 20000 });
        const link = await share.getAttribute('href');
        assert.match(link, /\?second=7&choice=2&vertices=3&levels=2$/, 'the link is shown');
        const before = page.url();
        await share.click();
        if (c.sheet) {
          await page.waitForFunction(() => window.shared !== undefined);
          assert.equal(await page.evaluate(() => window.shared.url), link);
        } else {
          await page.waitForFunction(() => /Link copied/.test(document.getElementById('status').textContent));
          assert.ok(await page.getByText(/Link copied/).isVisible(), 'the copy is said');
          assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
        }
        assert.equal(page.url(), before, 'the page stays where it was');
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }
});
