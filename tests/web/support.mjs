// Shared by the page's tests: the browser, the served page, the replay tool
// that says what the page must show, and a PNG reader for its pictures.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

export const WIDTH = 320;
export const HEIGHT = 200;

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run the tests through tests/web/run.sh`);
  return value;
}

export const pageUrl = (query = '') => new URL(query, required('ORBILINE_WEB_URL')).href;

export function outputDir() {
  const dir = process.env.ORBILINE_WEB_OUTPUT || path.join(os.tmpdir(), 'orbiline-web-output');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

function findOnPath(program) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, program);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch { // not here: look in the next folder
    }
  }
  throw new Error(`${program} is not on PATH`);
}

// The system's Chromium, never a downloaded one.  Each page gets a context of
// its own (a fresh profile: no service worker, cache or storage carried
// over from another test).
export const CHROMIUM_FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];

export function chromiumPath() { return findOnPath('chromium'); }

export async function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_FLAGS });
}

// A page in a context of its own, with everything that went wrong on it
// collected: uncaught errors, console errors and failed requests.  `options`
// are the context's: viewport, hasTouch, isMobile, acceptDownloads, ...
export async function openPage(browser, query, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 820 }, ...options });
  const page = await context.newPage();
  const problems = watchProblems(page);
  await page.goto(pageUrl(query));
  return { page, context, problems, close: () => context.close() };
}

// The same in a browser of its own with a real profile on disk, thrown away
// afterwards: the browser judges a page installable only there, never in
// the private contexts above.
export async function openProfilePage(query, options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiline-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args: CHROMIUM_FLAGS,
    viewport: { width: 1024, height: 820 }, ...options,
  });
  const page = context.pages()[0] ?? await context.newPage();
  const problems = watchProblems(page);
  await page.goto(pageUrl(query));
  return {
    page, context, problems,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export function watchProblems(page) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  return problems;
}

// The phone of the tests: 390 x 844 CSS pixels, touch, no keyboard.
export const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
  deviceScaleFactor: 2 };

// --- key scripts: the replay tool's notation, typed into the page ----------

const NAMED_KEYS = {
  Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Del: 'Delete',
  Ins: 'Insert', Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Up: 'ArrowUp',
  Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', 'Ctrl-C': 'Control+c',
  'Ctrl-Break': 'Control+Pause',
};
for (let n = 1; n <= 10; n++) NAMED_KEYS[`F${n}`] = `F${n}`;

// Splits a key script into steps: { press: 'Enter' } for a named key,
// { type: 'x' } for a character.
export function keySteps(script) {
  const steps = [];
  for (let i = 0; i < script.length;) {
    if (script.startsWith('{{', i)) {
      steps.push({ type: '{' });
      i += 2;
    } else if (script[i] === '{') {
      const end = script.indexOf('}', i);
      if (end < 0) throw new Error(`unclosed brace in key script '${script}'`);
      const name = script.slice(i + 1, end);
      if (!NAMED_KEYS[name]) throw new Error(`key {${name}} is not typed by these tests`);
      steps.push({ press: NAMED_KEYS[name] });
      i = end + 1;
    } else if (script[i] === '\n') {
      i += 1;
    } else {
      steps.push({ type: script[i] });
      i += 1;
    }
  }
  return steps;
}

// Waits until the program has taken the key before and is waiting at an
// empty keyboard, the moment orbiline-replay hands over its next key.
export async function awaitWaiting(page, timeoutMs = 20000) {
  await page.waitForFunction(() => window.orbiline.waitingForKey(), null,
    { timeout: timeoutMs, polling: 10 });
}

// Types each key of a script from the keyboard, one at a time as above.
export async function typeKeys(page, script, timeoutMs = 20000) {
  for (const step of keySteps(script)) {
    await awaitWaiting(page, timeoutMs);
    if (step.press) await page.keyboard.press(step.press);
    else await page.keyboard.type(step.type);
  }
}

// The on-screen key for each key of a script, by its accessible name.
const BUTTON_NAMES = { Enter: 'Enter', Escape: 'Esc', Backspace: 'Backspace', ArrowUp: 'Up',
  ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', '.': 'Point', '-': 'Minus',
  ' ': 'Space', s: 'S', r: 'R' };
for (let n = 0; n <= 9; n++) BUTTON_NAMES[String(n)] = String(n);

// Types a script with taps on the on-screen keys only.
export async function tapKeys(page, script, timeoutMs = 20000) {
  for (const step of keySteps(script)) {
    const name = BUTTON_NAMES[step.press ?? step.type];
    if (!name) throw new Error(`no on-screen key for '${step.press ?? step.type}'`);
    await awaitWaiting(page, timeoutMs);
    await page.getByRole('button', { name, exact: true }).tap();
  }
}

// A finger drawn across the picture from its centre: touch events, as a
// phone sends them.
export async function swipe(page, dx, dy) {
  const box = await page.locator('#screen').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    for (let i = 1; i <= 4; i++) {
      await cdp.send('Input.dispatchTouchEvent',
        { type: 'touchMove', touchPoints: [{ x: x + (dx * i) / 4, y: y + (dy * i) / 4 }] });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  } finally {
    await cdp.detach();
  }
}

// --- what orbiline-replay shows for the same second and keys ---------------

export function replay({ second, keys, idle = 3 }) {
  const tool = required('ORBILINE_REPLAY');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiline-replay-'));
  try {
    const png = path.join(dir, 'final.png');
    const state = path.join(dir, 'state.json');
    execFileSync(tool, ['--second', String(second), '--keys', keys, '--idle', String(idle),
      '--png', png, '--state', state]);
    return { png: fs.readFileSync(png), state: JSON.parse(fs.readFileSync(state, 'utf8')) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// How long the page may take beyond the virtual time the replay needed.
export const SLACK_MS = 8000;

// The replay's final picture for a second and keys, and the virtual time it
// took to get there.
export function expectedPicture(second, keys) {
  const { png, state } = replay({ second, keys });
  const picture = decodePng(png);
  assert.equal(picture.width, WIDTH);
  assert.equal(picture.height, HEIGHT);
  return { rgb: picture.rgb, virtualMs: state.virtualSeconds * 1000, text: state.text };
}

// --- PNG: the 8-bit RGB and RGBA pictures the tools write -------------------

const PNG_SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Returns { width, height, rgb } with rgb three bytes a pixel, row by row.
export function decodePng(bytes) {
  if (!bytes.subarray(0, 8).equals(PNG_SIGNATURE)) throw new Error('not a PNG file');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colourType, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colourType];
      if (depth !== 8 || !channels || interlace !== 0) {
        throw new Error(`PNG kind not read here: depth ${depth}, colour type ${colourType}`);
      }
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[out + x - channels] : 0;
      const b = y > 0 ? pixels[out + x - stride] : 0;
      const c = x >= channels && y > 0 ? pixels[out + x - stride - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`bad PNG filter ${filter}`);
      pixels[out + x] = (line[x] + predictor) & 0xff;
    }
  }
  if (channels === 3) return { width, height, rgb: pixels };
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < pixels.length; i += 4, j += 3) pixels.copy(rgb, j, i, i + 3);
  return { width, height, rgb };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A PNG of a 320x200 RGB picture, for looking at a mismatch.
export function encodePng(rgb, width = WIDTH, height = HEIGHT) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  return Buffer.concat([PNG_SIGNATURE, chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

export function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count++;
  }
  return count;
}

export async function snapshot(page) {
  return Buffer.from(await page.evaluate(() => window.orbiline.snapshot()), 'base64');
}

// Polls the page's 320x200 picture until it equals `expected` or the time is
// up; returns the differing pixel count of the last look (0 on success) and
// writes both pictures to the output folder when they differ.
export async function awaitPicture(page, expected, name, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let actual;
  for (;;) {
    actual = await snapshot(page);
    if (actual.equals(expected)) return 0;
    if (Date.now() > deadline) break;
    await page.waitForTimeout(50);
  }
  const dir = outputDir();
  fs.writeFileSync(path.join(dir, `${name}-actual.png`), encodePng(actual));
  fs.writeFileSync(path.join(dir, `${name}-expected.png`), encodePng(expected));
  return differingPixels(actual, expected);
}

// --- a web server of a test's own ------------------------------------------

// Serves `dir` on 127.0.0.1 with Python's http.server, as many static hosts
// serve files: a Last-Modified date and no Cache-Control.  Stopping it takes
// the page's network away.
export async function serveFolder(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
    '--directory', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = /Serving HTTP on \S+ port (\d+)/.exec(said);
      if (found) resolve(Number(found[1]));
    });
    server.on('exit', (code) => reject(new Error(`the web server ended (${code}): ${said}`)));
  });
  server.stderr.resume();
  return {
    url: (query = '') => new URL(query, `http://127.0.0.1:${port}/`).href,
    async stop() {
      if (server.exitCode !== null || server.signalCode !== null) return;
      const ended = new Promise((resolve) => server.once('exit', resolve));
      server.kill();
      await ended;
    },
  };
}

// A copy of the built page in a folder of its own, every file dated `days`
// back, as a server that keeps files' dates shows them.
export function copyOfPage(days = 3) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiline-site-'));
  fs.cpSync(required('ORBILINE_WEB_DIR'), dir, { recursive: true });
  dateFiles(dir, days);
  return dir;
}

export function dateFiles(dir, days) {
  const then = new Date(Date.now() - days * 24 * 3600 * 1000);
  for (const name of fs.readdirSync(dir)) fs.utimesSync(path.join(dir, name), then, then);
}
