// A new build reaches a browser that has the old one kept, behind a server
// like most static hosts (a Last-Modified date, no Cache-Control) with files
// dated days back, which lets the browser's HTTP cache keep them for hours
// unasked.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { copyOfPage, dateFiles, launchBrowser, serveFolder, watchProblems } from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// What a new build changes: the page, and so the worker's cache name.
function deployNewBuild(dir) {
  const page = path.join(dir, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8')
    .replace('<title>', '<meta name="orbiline-build" content="new">\n<title>'));
  const worker = path.join(dir, 'sw.js');
  const text = fs.readFileSync(worker, 'utf8');
  assert.match(text, /const CACHE = 'orbiline-[0-9a-f]+';/);
  fs.writeFileSync(worker, text.replace(/const CACHE = 'orbiline-[0-9a-f]+';/,
    "const CACHE = 'orbiline-0123456789abcdef';"));
  dateFiles(dir, 3);
}

const build = (page) => page.evaluate(() =>
  document.querySelector('meta[name="orbiline-build"]')?.content ?? 'old');

test('a new build arrives on the next load, and the page left open says it is ready', async () => {
  const dir = copyOfPage(3);
  const server = await serveFolder(dir);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    const problems = watchProblems(page);
    await page.goto(server.url('?second=7'));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
      { timeout: 20000 });
    // Loaded again, everything comes from the browser's caches.
    await page.reload();
    await page.waitForFunction(() => window.orbiline.framesShown > 0);
    assert.equal(await build(page), 'old');
    assert.ok(await page.locator('#update').isHidden(), 'no notice while nothing is new');

    deployNewBuild(dir);
    // The first load after it may still be the old build, kept for offline
    // use; then the new worker takes over while it is open, and it says so.
    await page.reload();
    const first = await build(page);
    console.log(`the first load after the new build shows the ${first} one`);
    if (first === 'old') {
      const notice = page.getByRole('status').filter({ hasText: 'A new version of Orbiline is ready' });
      await notice.waitFor({ state: 'visible', timeout: 20000 });
      await Promise.all([page.waitForEvent('load'),
        page.getByRole('button', { name: 'Reload' }).click()]);
    }
    assert.equal(await build(page), 'new', 'the new build is shown');
    await page.waitForFunction(() => window.orbiline.framesShown > 0);
    const kept = await page.evaluate(() => caches.keys());
    assert.deepEqual(kept, ['orbiline-0123456789abcdef'], 'only the new build is kept');
    // And what it keeps is the new build, for use offline.
    await server.stop();
    await page.reload();
    assert.equal(await build(page), 'new', 'offline, the new build is what was kept');
    assert.deepEqual(problems.filter((p) => !p.startsWith('request failed')), []);
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
