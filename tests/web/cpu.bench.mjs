// What the page costs a machine while it runs: the processor time of
// Chromium's renderer (the page, its script and WebAssembly) and of its GPU
// process (which composites, in software here) in each state, from
// /proc/PID/stat, the median of several runs.  Run by bench/web_cpu.sh,
// which serves the page.
//   node cpu.bench.mjs [RUNS [SECONDS [STATES]]]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import { chromium } from 'playwright-core';
import { CHROMIUM_FLAGS, awaitWaiting, chromiumPath, pageUrl, typeKeys } from './support.mjs';

const [runs = 3, seconds = 10] = process.argv.slice(2, 4).map(Number);
const pattern = new RegExp(process.argv[4] ?? '.');
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// Each state: the window's size and how the page is brought into it.
const STATES = [
  { name: 'random show, 1920 x 1080', viewport: { width: 1920, height: 1080 },
    async enter(page) { await typeKeys(page, '3{Enter}'); } },
  { name: 'random show, phone 390 x 844', viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3, async enter(page) { await typeKeys(page, '3{Enter}'); } },
  { name: 'waiting at the menu, 1920 x 1080', viewport: { width: 1920, height: 1080 },
    async enter(page) { await awaitWaiting(page); } },
];

// The browser's processes by kind, from the tree under its first process.
function processesUnder(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch { /* gone meanwhile */ }
  }
  const found = [];
  for (const queue = [root]; queue.length;) {
    const pid = queue.shift();
    const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    const type = cmdline.find((arg) => arg.startsWith('--type='))?.slice(7) ?? 'browser';
    found.push({ pid, type, extension: cmdline.includes('--extension-process') });
    queue.push(...(children.get(pid) ?? []));
  }
  return found;
}

function ticks(pid) {
  try {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch { return 0; }
}

async function measure(state) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiline-cpu-'));
  const chrome = await chromeLauncher.launch({ chromePath: chromiumPath(), userDataDir: profile,
    chromeFlags: [...CHROMIUM_FLAGS, `--window-size=${state.viewport.width},${state.viewport.height}`] });
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${chrome.port}`);
  try {
    const context = browser.contexts()[0];
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride', { ...state.viewport,
      deviceScaleFactor: state.deviceScaleFactor ?? 1, mobile: false });
    await page.goto(pageUrl('?second=13'));
    await state.enter(page);
    await page.waitForTimeout(2000);
    const kinds = processesUnder(chrome.pid);
    const before = kinds.map((p) => ticks(p.pid));
    const start = performance.now();
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const wall = (performance.now() - start) / 1000;
    const share = {};
    kinds.forEach((p, i) => {
      const key = p.type === 'renderer' && p.extension ? 'extension' : p.type;
      share[key] = (share[key] ?? 0) + (100 * (ticks(p.pid) - before[i])) / TICKS / wall;
    });
    return share;
  } finally {
    await browser.close();
    await chrome.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

console.log(`% of a core, median of ${runs} runs of ${seconds} s`);
console.log('| state | renderer | GPU process (compositing) | browser |');
console.log('|---|---|---|---|');
for (const state of STATES.filter((s) => pattern.test(s.name))) {
  const results = [];
  for (let i = 0; i < runs; i++) results.push(await measure(state));
  const column = (key) => median(results.map((r) => r[key] ?? 0)).toFixed(1);
  console.log(`| ${state.name} | ${column('renderer')} | ${column('gpu-process')} | ${column('browser')} |`);
}
