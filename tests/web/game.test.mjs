// A game as a player plays it on the page: the clock and moves in the line
// beside the picture, a hidden page adding no seconds, the best kept in the
// browser's storage and said at the end, stored bests that cannot be read
// set aside; today's maze chosen by the date, and its result shared.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import {
  awaitPicture, awaitWaiting, expectedPicture, launchBrowser, openPage, outputDir, pageUrl, required,
  SLACK_MS, watchProblems,
} from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const here = path.dirname(fileURLToPath(import.meta.url));

// The arrow keys that walk a maze from the start into the centre, found by
// the desktop tests' tool in the replay's dump of the same maze.
function route(second, vertices, levels) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiline-route-'));
  try {
    const state = path.join(dir, 'maze.json');
    execFileSync(required('ORBILINE_REPLAY'),
      ['--second', String(second), '--keys', `2{Enter}${vertices}{Enter}${levels}{Enter}`,
        '--state', state]);
    const keys = execFileSync('python3', [path.join(here, '../desktop/desktop_tool.py'), 'route', state],
      { encoding: 'utf8' }).trim().split(' ');
    return keys.map((key) => `Arrow${key}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const gameLine = (page) => page.evaluate(() => window.orbiline.game);
async function awaitLine(page, pattern, timeout = 10000) {
  await page.waitForFunction((source) => new RegExp(source).test(window.orbiline.game),
    pattern.source, { timeout, polling: 20 });
  return gameLine(page);
}
// The program's figures from the line: whole seconds and moves.
function figures(line) {
  const m = /^(\d+):(\d\d) \u00b7 (\d+) moves?/.exec(line);
  assert.ok(m, `figures in the line: '${line}'`);
  return { seconds: +m[1] * 60 + +m[2], moves: +m[3] };
}
// Past the instructions page, into the maze, when the page has typed the
// answers.
async function enterMaze(page) {
  await awaitWaiting(page);
  await page.keyboard.press(' ');
  return awaitLine(page, /^0:00 \u00b7 0 moves$/);
}
async function walk(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await page.waitForTimeout(120);
  }
}

test('a game walked to the centre: its clock and moves beside the picture, a hidden page adding no seconds, the best kept', async () => {
  const keys = route(7, 6, 3);
  const { page, problems, close } = await openPage(browser, '?second=7&choice=1&vertices=6&levels=3');
  try {
    await enterMaze(page);
    const started = Date.now();
    await walk(page, keys.slice(0, 2));
    assert.deepEqual(figures(await awaitLine(page, / 2 moves$/)).moves, 2);
    // Hidden for two seconds: the page pauses, and the clock with it.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForTimeout(2000);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    });
    await page.getByRole('button', { name: 'Resume' }).click();
    await walk(page, keys.slice(2));
    const end = await awaitLine(page, / \u00b7 a new best$/);
    const walked = (Date.now() - started) / 1000;
    const game = figures(end);
    assert.equal(game.moves, keys.length, `every step is a move: ${end}`);
    assert.ok(game.seconds <= walked - 1.5, `${game.seconds} s shown of ${walked} s with 2 s hidden`);
    assert.equal(await page.textContent('#game'), end, 'the line beside the picture');
    assert.equal(await page.textContent('#game-said'), end, 'said once at the end');
    await page.screenshot({ path: path.join(outputDir(), 'game-end.png') });
    const stored = await page.evaluate(() => window.localStorage.getItem('orbiline.bests'));
    assert.match(stored, /^# Orbiline personal bests\n6 3 \d+(\.\d+)? \d+ \d{4}-\d\d-\d\d\n$/);

    // The same maze again, slower by a second and a move: the best stands
    // and the end says it.
    await page.reload();
    await enterMaze(page);
    await page.waitForTimeout(game.seconds * 1000 + 1500);
    const back = { ArrowUp: 'ArrowDown', ArrowDown: 'ArrowUp', ArrowLeft: 'ArrowRight', ArrowRight: 'ArrowLeft' };
    await walk(page, [keys[0], back[keys[0]]]);
    await walk(page, keys);
    const again = await awaitLine(page, / \u00b7 best \d+:\d\d$/);
    assert.match(again, new RegExp(` \u00b7 best ${end.split(' ')[0]}$`), again);
    assert.equal(await page.evaluate(() => window.localStorage.getItem('orbiline.bests')), stored);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test('stored bests the program cannot read are set aside, said in one line, and start afresh', async () => {
  const keys = route(7, 6, 3);
  const damaged = '# Orbiline personal bests\n6 3 not-a-time 9 2026-12-01\n';
  const context = await browser.newContext({ viewport: { width: 1024, height: 820 } });
  // The storage as an earlier visit left it, before the page's first script.
  await context.addInitScript((text) => window.localStorage.setItem('orbiline.bests', text), damaged);
  const page = await context.newPage();
  const problems = watchProblems(page);
  try {
    await page.goto(pageUrl('?second=7&choice=1&vertices=6&levels=3'));
    await enterMaze(page);
    await walk(page, keys);
    await awaitLine(page, / \u00b7 a new best$/);
    assert.match(await page.textContent('#status'),
      /^Your bests could not be read \(line 2\): they are kept aside as orbiline\.bests\.damaged, and new ones start here\.$/);
    const kept = await page.evaluate(() => [window.localStorage.getItem('orbiline.bests.damaged'),
      window.localStorage.getItem('orbiline.bests')]);
    assert.equal(kept[0], damaged);
    assert.match(kept[1], /^# Orbiline personal bests\n6 3 /);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("today's maze: chosen by the date in UTC, the replay's maze, its result shared with nothing of the route", async () => {
  // 2026-12-20 in UTC: second 1, 12 x 5, as the program's rule makes it (its
  // unit test pins the same day).
  const context = await browser.newContext({ viewport: { width: 1024, height: 820 },
    permissions: ['clipboard-read', 'clipboard-write'] });
  await context.addInitScript(() => {
    const real = Date.now.bind(Date);
    const start = real();
    Date.now = () => Date.UTC(2026, 11, 20, 23, 58, 30) + (real() - start);
  });
  const page = await context.newPage();
  const problems = watchProblems(page);
  try {
    await page.goto(pageUrl(''), { waitUntil: 'load' });
    await awaitWaiting(page);
    await page.getByRole('button', { name: 'Today\u2019s maze' }).click();
    await page.waitForURL(/\?daily$/, { waitUntil: 'load' });
    await page.waitForFunction(() => window.orbiline.daily !== null);
    assert.deepEqual(await page.evaluate(() => window.orbiline.daily),
      { date: '2026-12-20', second: 1, vertices: 12, levels: 5 });
    assert.match(await page.textContent('#status'), /^Today's maze, 2026-12-20: 12 vertices, 5 levels\.$|^$/);
    const expected = expectedPicture(1, '1{Enter}12{Enter}5{Enter}');
    assert.equal(await awaitPicture(page, expected.rgb, "today's maze", expected.virtualMs + SLACK_MS), 0,
      "the replay's maze for the day's second and shape");

    const keys = route(1, 12, 5);
    await enterMaze(page);
    const maze = expectedPicture(1, '1{Enter}12{Enter}5{Enter} ');
    assert.equal(await awaitPicture(page, maze.rgb, "today's maze drawn", SLACK_MS), 0,
      "the day's maze itself");
    await walk(page, keys);
    const end = await awaitLine(page, / \u00b7 a new best$/, 20000);
    const text = await page.evaluate(() => window.orbiline.dailyText);
    assert.equal(text, `Orbiline 2026-12-20 \u00b7 12 \u00d7 5 \u00b7 ${end.replace(/ \u00b7 a new best$/, '')}`);
    const share = page.getByRole('link', { name: 'Share result' });
    await share.click();
    await page.waitForFunction(() => /^Result copied/.test(document.getElementById('status').textContent));
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, `${text} ${await share.getAttribute('href')}`);
    assert.match(copied, /\?second=1&choice=1&vertices=12&levels=5$/, 'the link is the maze, not the way');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
