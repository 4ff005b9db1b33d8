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
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// Boxes of the page's parts, in CSS pixels, and what overflows the window.
async function measure(page) {
  return page.evaluate(() => {
    const box = (selector) => {
      const element = document.querySelector(selector);
      if (!element || !element.getClientRects().length) return null;
      return element.getBoundingClientRect().toJSON();
    };
    const overflowing = [...document.querySelectorAll('body *')]
      .filter((element) => element.getClientRects().length &&
        !element.closest('.visually-hidden, dialog:not([open])'))
      .filter((element) => {
        const r = element.getBoundingClientRect();
        return r.left < -0.5 || r.right > window.innerWidth + 0.5;
      })
      .map((element) => element.id || element.textContent.trim().slice(0, 20) || element.tagName);
    const keys = [...document.querySelectorAll('.pad button')]
      .filter((button) => button.getClientRects().length)
      .map((button) => ({ name: button.getAttribute('aria-label') || button.textContent.trim(),
        ...button.getBoundingClientRect().toJSON() }));
    const canvas = document.getElementById('screen');
    return {
      width: window.innerWidth, height: window.innerHeight,
      scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.body.scrollHeight,
      screen: box('#screen'), arrows: box('#arrows'), keypad: box('#keypad'),
      buffer: { width: canvas.width, height: canvas.height }, overflowing, keys,
    };
  });
}

// How much of the picture's lit area keeps the picture's own colours.  The
// whole-number enlargement keeps about 30% of the lit pixels of the menu's
// thin letters exact at any size (a soft edge a device pixel wide on each
// side of a stroke); plain smoothing keeps under 1%.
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

describe('the layouts: nothing overflows and the picture stays 4:3', () => {
  const cases = [
    { name: 'phone-portrait', context: PHONE, keys: 'below' },
    { name: 'phone-landscape', context: { ...PHONE, viewport: { width: 844, height: 390 } },
      keys: 'beside' },
    { name: 'desktop', context: { viewport: { width: 1280, height: 800 } }, keys: 'hidden' },
    // Too short for the keys at full size: the page may scroll, but nothing
    // sticks out at the sides.
    { name: 'narrow-phone', context: { ...PHONE, viewport: { width: 320, height: 640 } },
      keys: 'below', scrolls: true },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const expected = expectedPicture(7, '');
      const { page, problems, close } = await openPage(browser, '?second=7', c.context);
      try {
        assert.equal(await awaitPicture(page, expected.rgb, c.name, SLACK_MS), 0);
        const m = await measure(page);
        assert.ok(m.scrollWidth <= m.width, `the page is ${m.scrollWidth} px wide in ${m.width}`);
        assert.deepEqual(m.overflowing, [], 'nothing sticks out at the sides');
        if (!c.scrolls) {
          assert.ok(m.scrollHeight <= m.height, `nothing scrolls (${m.scrollHeight} in ${m.height})`);
        }
        assert.ok(Math.abs(m.screen.width / m.screen.height - 4 / 3) < 0.01,
          `the screen is 4:3 (${m.screen.width} x ${m.screen.height})`);
        assert.ok(Math.abs(m.buffer.width / m.buffer.height - 4 / 3) < 0.01,
          `the picture is drawn 4:3 (${m.buffer.width} x ${m.buffer.height})`);
        assert.ok(m.screen.y >= 0 && m.screen.y + m.screen.height <= m.height + 0.5,
          'the whole picture is in the window');

        if (c.keys === 'hidden') {
          assert.deepEqual(m.keys, [], 'a desktop shows no on-screen keys');
          assert.ok(Math.abs(m.screen.x + m.screen.width / 2 - m.width / 2) < 1, 'centred');
          assert.ok(m.screen.height > 0.75 * m.height, `the picture fills the window (${m.screen.height})`);
        } else {
          assert.deepEqual(m.keys.map((key) => key.name).sort(), [...KEY_NAMES].sort());
          for (const key of m.keys) {
            assert.ok(key.width >= 44 && key.height >= 44,
              `${key.name} is big enough to hit (${key.width} x ${key.height})`);
          }
          const top = Math.min(m.arrows.y, m.keypad.y);
          if (c.keys === 'below') {
            assert.ok(m.screen.width >= m.width - 20, `the picture is full width (${m.screen.width})`);
            assert.ok(top >= m.screen.y + m.screen.height, 'the keys are below the picture');
          } else {
            assert.ok(m.arrows.x + m.arrows.width <= m.screen.x, 'the moves are left of the picture');
            assert.ok(m.keypad.x >= m.screen.x + m.screen.width, 'the typing keys are right of it');
          }
        }

        const shot = decodePng(await page.screenshot({
          path: path.join(outputDir(), `layout-${c.name}.png`) }));
        const scale = shot.width / m.width;
        const box = Object.fromEntries(['x', 'y', 'width', 'height'].map((k) => [k, m.screen[k] * scale]));
        const kept = crispness(shot, box, expected.rgb);
        assert.ok(kept > 0.2, `${Math.round(kept * 100)}% of the lit pixels keep their colour`);
        assert.deepEqual(problems, []);
      } finally {
        await close();
      }
    });
  }
});
