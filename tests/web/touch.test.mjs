// The page on phones and desktops: the on-screen keys and swipes against
// what orbiline-replay draws for the same keys, and the layouts.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  PHONE, SLACK_MS, awaitPicture, awaitWaiting, decodePng, expectedPicture, launchBrowser,
  openPage, outputDir, swipe, tapKeys,
} from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Each key of the PC that the on-screen keys offer, by accessible name.
const KEY_NAMES = ['Up', 'Down', 'Left', 'Right', 'S', 'R', 'Esc', 'Space', 'Enter', 'Backspace',
  '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'Point', 'Minus'];

test('on a phone, a maze built with the on-screen keys is the replay\'s, and its link builds it again', async () => {
  const second = 12;
  const keys = '2{Enter}10{Enter}4{Enter}';
  const expected = expectedPicture(second, keys);
  const phone = await openPage(browser, `?second=${second}`, PHONE);
  let link;
  try {
    await tapKeys(phone.page, keys);
    const differing = await awaitPicture(phone.page, expected.rgb, 'phone-route',
      expected.virtualMs + SLACK_MS);
    assert.equal(differing, 0, `${differing} pixels of the route differ`);
    const share = phone.page.getByRole('link', { name: 'Share this maze' });
    assert.ok(await share.isVisible(), 'the maze can be shared');
    link = new URL(await share.getAttribute('href'));
    assert.deepEqual(Object.fromEntries(link.searchParams),
      { second: String(second), choice: '2', vertices: '10', levels: '4' });
    assert.deepEqual(phone.problems, []);
  } finally {
    await phone.close();
  }

  // A fresh browser profile, no keys typed: the link types the answers.
  const friend = await openPage(browser, link.search);
  try {
    const differing = await awaitPicture(friend.page, expected.rgb, 'shared-route',
      expected.virtualMs + SLACK_MS);
    assert.equal(differing, 0, `${differing} pixels of the shared maze differ`);
    assert.deepEqual(friend.problems, []);
  } finally {
    await friend.close();
  }
});

test('on a phone, swipes walk a maze to its centre and the finale is the replay\'s', async () => {
  const second = 7;
  const answers = '1{Enter}3{Enter}2{Enter} ';
  // Each swipe as the screen sees it, and the arrow it must give.
  const moves = [['{Down}', 0, 80], ['{Left}', -80, 0], ['{Up}', 0, -80], ['{Left}', -60, 10],
    ['{Down}', 5, 60], ['{Down}', -10, 90]];
  const expected = expectedPicture(second, answers + moves.map(([key]) => key).join(''));
  const { page, problems, close } = await openPage(browser, `?second=${second}`, PHONE);
  try {
    await tapKeys(page, answers);
    for (const [, dx, dy] of moves) {
      await awaitWaiting(page);
      await swipe(page, dx, dy);
    }
    const differing = await awaitPicture(page, expected.rgb, 'phone-finale',
      expected.virtualMs + SLACK_MS);
    assert.equal(differing, 0, `${differing} pixels of the finale differ`);
    assert.equal(await page.evaluate(() => document.querySelector(':focus-visible')?.id ?? null), null,
      'no focus frame appears after the swipes');
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// Boxes of the page's pieces in CSS pixels: the picture and the cell it is
// laid out in, every button and link a finger may need, what lies outside
// the window, and how far the page would scroll.
async function measure(page) {
  return page.evaluate(() => {
    const box = (element) => element.getBoundingClientRect().toJSON();
    const shown = (element) => element.getClientRects().length > 0 &&
      !element.closest('.visually-hidden, dialog:not([open])');
    const inside = (r) => r.left >= -0.5 && r.top >= -0.5 && r.right <= window.innerWidth + 0.5 &&
      r.bottom <= window.innerHeight + 0.5;
    const name = (element) => element.getAttribute('aria-label') || element.textContent.trim() ||
      element.id || element.tagName;
    const outside = [...document.querySelectorAll('body *')]
      .filter((element) => shown(element) && !inside(box(element))).map(name);
    const targets = [...document.querySelectorAll('button, a')].filter(shown)
      .map((element) => ({ name: name(element), ...box(element) }));
    const keys = [...document.querySelectorAll('.pad button')].filter(shown)
      .map((button) => ({ name: name(button), ...box(button) }));
    return {
      width: window.innerWidth, height: window.innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: Math.max(document.documentElement.scrollHeight, document.body.scrollHeight),
      screen: box(document.getElementById('screen')), cell: box(document.getElementById('screen-box')),
      arrows: keys.length ? box(document.getElementById('arrows')) : null,
      keypad: keys.length ? box(document.getElementById('keypad')) : null,
      buffer: { width: document.getElementById('screen').width,
        height: document.getElementById('screen').height },
      outside, targets, keys,
    };
  });
}

// How much of the picture's lit area keeps the picture's own colours: each
// pixel enlarged without smoothing keeps nearly all of it; plain smoothing
// keeps under 1% of the menu's thin letters.
function crispness(shot, box, rgb) {
  const lit = new Set();
  for (let i = 0; i < rgb.length; i += 3) if (rgb.readUIntBE(i, 3) !== 0) lit.add(rgb.readUIntBE(i, 3));
  let litInside = 0, exact = 0;
  for (let y = Math.ceil(box.y); y < Math.floor(box.y + box.height); y++) {
    for (let x = Math.ceil(box.x); x < Math.floor(box.x + box.width); x++) {
      const colour = shot.rgb.readUIntBE((y * shot.width + x) * 3, 3);
      if (colour === 0) continue;
      litInside++;
      if (lit.has(colour)) exact++;
    }
  }
  return exact / litInside;
}

// The most the notes hold at the end of today's maze: the game's line, the
// share button and a word in the status.  The layouts must have room for it.
async function fillNotes(page) {
  await page.evaluate(() => {
    window.orbiline.gameLine('12:34 \u00b7 56 moves \u00b7 best 10:00', false);
    window.orbiline.shareOffered(1, 30, 8);
    window.orbiline.dailyResult('Orbiline 2026-12-19 \u00b7 30 \u00d7 8 \u00b7 12:34 \u00b7 56 moves');
    document.getElementById('status').textContent = 'Result copied: paste it to share it.';
  });
}

// The sizes people hold: phones upright and turned, tablets, desktops.
const PHONES = [[320, 568], [360, 640], [375, 667], [390, 844], [412, 915]];
const LAYOUTS = [
  ...PHONES.flatMap(([w, h]) => [
    { name: `phone ${w} x ${h}`, context: { ...PHONE, viewport: { width: w, height: h } }, keys: 'below' },
    { name: `phone ${h} x ${w}`, context: { ...PHONE, viewport: { width: h, height: w } }, keys: 'beside' },
  ]),
  { name: 'tablet 768 x 1024', context: { ...PHONE, viewport: { width: 768, height: 1024 } }, keys: 'below' },
  { name: 'tablet 1024 x 768', context: { ...PHONE, viewport: { width: 1024, height: 768 } }, keys: 'beside' },
  { name: 'desktop 1280 x 800', context: { viewport: { width: 1280, height: 800 } }, keys: 'hidden' },
  { name: 'desktop 1920 x 1080', context: { viewport: { width: 1920, height: 1080 } }, keys: 'hidden' },
];

// Everything on one screen: no scrolling, nothing outside the window, every
// button big enough for a finger, the picture the largest 4:3 box its cell
// holds.
function checkLayout(m, c, what) {
  assert.ok(m.scrollWidth <= m.width && m.scrollHeight <= m.height,
    `${what}: nothing scrolls (${m.scrollWidth} x ${m.scrollHeight} in ${m.width} x ${m.height})`);
  assert.deepEqual(m.outside, [], `${what}: nothing lies outside the window`);
  for (const target of m.targets) {
    assert.ok(target.width >= 44 && target.height >= 44,
      `${what}: ${target.name} is big enough to hit (${target.width} x ${target.height})`);
  }
  assert.ok(Math.abs(m.screen.width / m.screen.height - 4 / 3) < 0.01,
    `${what}: the screen is 4:3 (${m.screen.width} x ${m.screen.height})`);
  assert.ok(Math.abs(m.screen.width - m.cell.width) < 1 || Math.abs(m.screen.height - m.cell.height) < 1,
    `${what}: the picture fills its cell (${m.screen.width} x ${m.screen.height} in ${m.cell.width} x ${m.cell.height})`);
  if (c.keys === 'hidden') {
    assert.deepEqual(m.keys, [], 'a desktop shows no on-screen keys');
    return;
  }
  assert.deepEqual(m.keys.map((key) => key.name).sort(), [...KEY_NAMES].sort());
  if (c.keys === 'below') {
    assert.ok(Math.min(m.arrows.y, m.keypad.y) >= m.screen.y + m.screen.height,
      `${what}: the keys are below the picture`);
  } else {
    assert.ok(m.arrows.x + m.arrows.width <= m.screen.x, `${what}: the moves are left of the picture`);
    assert.ok(m.keypad.x >= m.screen.x + m.screen.width, `${what}: the digits are right of it`);
  }
}

describe('the layouts: one screen at every common size, the picture 4:3 and sharp', () => {
  for (const c of LAYOUTS) {
    test(c.name, async () => {
      const expected = expectedPicture(7, '');
      const { page, problems, close } = await openPage(browser, '?second=7', c.context);
      try {
        assert.equal(await awaitPicture(page, expected.rgb, c.name, SLACK_MS), 0);
        const m = await measure(page);
        checkLayout(m, c, c.name);
        assert.deepEqual(m.buffer, { width: 320, height: 200 }, 'the canvas is the program\'s screen');
        if (c.keys === 'hidden') {
          assert.ok(m.screen.height > 0.75 * m.height, `the picture fills the window (${m.screen.height})`);
        }
        const shot = decodePng(await page.screenshot({
          path: path.join(outputDir(), `layout-${c.name.replace(/ /g, '')}.png`) }));
        const scale = shot.width / m.width;
        const box = Object.fromEntries(['x', 'y', 'width', 'height'].map((k) => [k, m.screen[k] * scale]));
        const kept = crispness(shot, box, expected.rgb);
        assert.ok(kept > 0.9, `${Math.round(kept * 100)}% of the lit pixels keep their colour`);
        console.log(`${c.name}: picture ${Math.round(m.screen.width)} x ${Math.round(m.screen.height)}`);

        await fillNotes(page);
        checkLayout(await measure(page), c, `${c.name} with the notes full`);
        await page.screenshot({ path: path.join(outputDir(), `layout-${c.name.replace(/ /g, '')}-notes.png`) });
        assert.deepEqual(problems, []);
      } finally {
        await close();
      }
    });
  }
});

test('on a phone the layout is right from the first paint: no layout shift as the page loads', async () => {
  // Slowed down four times, as a phone is against this machine, and the
  // scripts coming late, as over a phone's network: the browser paints
  // what it has before they run.
  const worst = [];
  for (let load = 0; load < 4; load++) {
    const context = await browser.newContext(PHONE);
    try {
      await context.route(/\/(page|orbiline)\.js$/, async (route) => {
        await new Promise((resolve) => setTimeout(resolve, 150 * (load + 1)));
        await route.continue();
      });
      await context.addInitScript(() => {
        window.layoutShift = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
      });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await page.goto(new URL('?second=7', process.env.ORBILINE_WEB_URL).href);
      await page.waitForFunction(() => window.orbiline?.framesShown > 0, null, { timeout: 30000 });
      await page.waitForTimeout(500);
      worst.push(await page.evaluate(() => window.layoutShift));
    } finally {
      await context.close();
    }
  }
  console.log(`layout shift of each load: ${worst.map((v) => v.toFixed(4)).join(', ')}`);
  assert.ok(Math.max(...worst) < 0.02, `the layout shifts by at most 0.02 (${worst})`);
});
