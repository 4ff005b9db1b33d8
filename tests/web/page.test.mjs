// The web page in headless Chromium, against what orbiline-replay draws for
// the same clock second and keys.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  HEIGHT, SLACK_MS, WIDTH, awaitPicture, expectedPicture, launchBrowser, openPage, snapshot,
  typeKeys,
} from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

describe('the picture equals the replay for the same second and keys', () => {
  const cases = [
    { name: 'menu', second: 7, keys: '' },
    { name: 'computer-solves-3x2', second: 7, keys: '2{Enter}3{Enter}2{Enter}' },
    { name: 'computer-solves-3x2-other-second', second: 42, keys: '2{Enter}3{Enter}2{Enter}' },
    // The largest maze: the deepest drawing and search the page must yield
    // from.
    { name: 'computer-solves-61x18', second: 5, keys: '2{Enter}61{Enter}18{Enter}' },
    // The arrows walk this maze to its centre, and the finale follows.
    {
      name: 'you-solve-3x2',
      second: 7,
      keys: '1{Enter}3{Enter}2{Enter}x{Down}{Left}{Up}{Left}{Down}{Down}',
    },
    { name: 'refused-count', second: 11, keys: '2{Enter}2{Enter}3{Enter}2{Enter}' },
    // Esc erases the answer; Left, Right, Backspace and Del edit it: the
    // menu answer is 2, the count being typed reads 5.
    { name: 'editing-keys', second: 3, keys: '7{Esc}12{Left}{Backspace}{Enter}45{Left}{Left}{Right}{Left}{Del}' },
  ];
  for (const c of cases) {
    test(`${c.name}: second ${c.second}, keys '${c.keys}'`, async () => {
      const expected = expectedPicture(c.second, c.keys);
      const { page, problems, close } = await openPage(browser, `?second=${c.second}`);
      try {
        await typeKeys(page, c.keys);
        const differing = await awaitPicture(page, expected.rgb, c.name,
          expected.virtualMs + SLACK_MS);
        assert.equal(differing, 0, `${differing} of ${WIDTH * HEIGHT} pixels differ`);
        assert.deepEqual(problems, []);
      } finally {
        await close();
      }
    });
  }
});

test('the second in the address picks the maze', () => {
  // The two cases above with seconds 7 and 42 only prove the page reads
  // ?second if the two seconds give different mazes.
  const keys = '2{Enter}3{Enter}2{Enter}';
  assert.notDeepEqual(expectedPicture(7, keys).rgb, expectedPicture(42, keys).rgb);
});

test('the random show runs until a key is pressed, then the menu returns', async () => {
  const menu = expectedPicture(13, '');
  const { page, problems, close } = await openPage(browser, '?second=13');
  try {
    await typeKeys(page, '3{Enter}');
    // Several mazes come and go, each flooded with colour, and the page
    // goes on showing new frames.
    const seen = new Set();
    const until = Date.now() + 12000;
    while (Date.now() < until) {
      seen.add((await snapshot(page)).toString('base64'));
      await page.waitForTimeout(250);
    }
    assert.ok(seen.size > 20, `the show changes the picture (${seen.size} pictures seen)`);
    // The show looks at the keyboard between its steps; any key ends it.
    await page.keyboard.press('Escape');
    const differing = await awaitPicture(page, menu.rgb, 'after-show', 60000);
    assert.equal(differing, 0, `${differing} pixels of the menu differ`);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// The first stretch of samples in which the speaker plays: its peak, how much
// of it sits near the peak (a square wave nearly all, a sine about 60%), and
// its frequency from the rising zero crossings.
function analyseTone(samples, sampleRate) {
  const peak = Math.max(...samples.map(Math.abs));
  const loud = samples.map((v, i) => (Math.abs(v) > peak / 2 ? i : -1)).filter((i) => i >= 0);
  const active = samples.slice(loud[0], loud[loud.length - 1] + 1);
  const nearPeak = active.filter((v) => Math.abs(v) > 0.6 * peak).length / active.length;
  const rising = [];
  for (let i = 1; i < active.length; i++) if (active[i - 1] < 0 && active[i] >= 0) rising.push(i);
  const hz = rising.length > 1
    ? ((rising.length - 1) * sampleRate) / (rising[rising.length - 1] - rising[0]) : 0;
  return { peak, nearPeak, hz };
}

test('a refused menu answer sounds an 800 Hz square wave', async () => {
  const { page, problems, close } = await openPage(browser, '?second=5');
  try {
    await typeKeys(page, '4');
    await page.keyboard.press('Enter');
    let sound;
    const deadline = Date.now() + 3000;
    do {
      sound = await page.evaluate(() => window.orbiline.sound());
    } while (!sound.samples.some((v) => Math.abs(v) > 0.01) && Date.now() < deadline);
    // The analyser holds the last 43 ms: a look just as the beep began sees
    // only its rise, so the loudest look while the beep (0.22 s) lasts is
    // the one analysed.
    const peakOf = (s) => Math.max(...s.samples.map(Math.abs));
    for (const until = Date.now() + 300; Date.now() < until;) {
      const again = await page.evaluate(() => window.orbiline.sound());
      if (peakOf(again) > peakOf(sound)) sound = again;
    }
    assert.equal(sound.state, 'running', 'the audio context runs');
    const tone = analyseTone(sound.samples, sound.sampleRate);
    assert.ok(tone.peak > 0.05, `the speaker plays (peak ${tone.peak})`);
    assert.ok(tone.nearPeak > 0.8, `the wave is square (${tone.nearPeak} of it near the peak)`);
    assert.ok(Math.abs(tone.hz - 800) < 40, `the tone is 800 Hz (measured ${tone.hz})`);
    const last = await page.evaluate(() => window.orbiline.lastTone);
    assert.equal(last.type, 'square');
    assert.equal(last.frequency, 800);
    assert.ok(Math.abs(last.seconds - 4 / 18.2) < 0.01, `a beep lasts 4 ticks (${last.seconds} s)`);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

describe('the end of a run: the page says so and offers to start again', () => {
  const cases = [
    { name: 'choice 0', keys: '0{Enter}', reason: 'quit', says: /^Orbiline has ended\.$/ },
    {
      name: 'Ctrl-C in an answer',
      keys: '2{Enter}5{Ctrl-C}',
      reason: 'break',
      says: /^Orbiline was stopped with Ctrl-Break\.$/,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const menu = expectedPicture(9, '');
      const { page, problems, close } = await openPage(browser, '?second=9');
      try {
        await typeKeys(page, c.keys);
        await page.waitForFunction(() => window.orbiline.endedWith !== null, null,
          { timeout: 10000 });
        assert.deepEqual(await page.evaluate(() => [window.orbiline.endedWith,
          window.orbiline.endReason]), [0, c.reason]);
        assert.match(await page.textContent('#status'), c.says);
        const again = page.locator('#again');
        assert.ok(await again.isVisible(), 'the button shows');
        assert.equal(await again.textContent(), 'Start again');
        assert.ok(await again.evaluate((button) => document.activeElement === button),
          'the button has the focus');
        // The text screen is back: no picture left on the canvas.
        const black = await snapshot(page);
        assert.ok(black.every((byte) => byte === 0), 'the screen is cleared');

        // Enter now belongs to the button: a new run starts at the menu.
        await Promise.all([page.waitForEvent('load'), page.keyboard.press('Enter')]);
        const differing = await awaitPicture(page, menu.rgb, `start-again-${c.reason}`, SLACK_MS);
        assert.equal(differing, 0, `${differing} pixels of the new menu differ`);
        assert.ok(await page.locator('#again').isHidden(), 'the button goes with the new run');
        assert.deepEqual(problems, []);
      } finally {
        await close();
      }
    });
  }
});

test('the page keeps pace with the wall clock and never freezes', async () => {
  const { page, problems, close } = await openPage(browser, '?second=21');
  try {
    // A timer of the page itself: each tick that comes late shows the
    // program held the browser's one thread.
    await page.evaluate(() => {
      window.gaps = { last: performance.now(), worst: 0 };
      setInterval(() => {
        const now = performance.now();
        window.gaps.worst = Math.max(window.gaps.worst, now - window.gaps.last);
        window.gaps.last = now;
      }, 10);
    });
    await typeKeys(page, '2{Enter}30{Enter}12{Enter}');
    const first = await page.evaluate(() => [window.orbiline.virtualMs, performance.now()]);
    await page.waitForTimeout(3000);
    const second = await page.evaluate(() => [window.orbiline.virtualMs, performance.now()]);
    const pace = (second[0] - first[0]) / (second[1] - first[1]);
    assert.ok(pace > 0.9 && pace < 1.1, `virtual time runs with the wall clock (pace ${pace})`);
    const worst = await page.evaluate(() => window.gaps.worst);
    assert.ok(worst < 200, `the page answered within 200 ms throughout (worst gap ${worst} ms)`);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});
