// The page in the other engines people use: Firefox ESR, driven by
// puppeteer-core over WebDriver BiDi, and WebKit (WebKitGTK, Safari's
// engine), driven by selenium-webdriver through WebKitWebDriver and its
// MiniBrowser on a virtual X server.  The picture is compared with what
// orbiline-replay draws for the same keys, as in Chromium.
//
// WebKitGTK's driver reports a touch as a mouse pointer, so the on-screen
// keys, swipes and the touch layout are tried in Chromium alone.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import { Builder, Key } from 'selenium-webdriver';
import {
  HEIGHT, SLACK_MS, WIDTH, copyOfPage, differingPixels, encodePng, expectedPicture, keySteps,
  outputDir, serveFolder,
} from './support.mjs';

const FIREFOX = '/usr/bin/firefox-esr';
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// --- each engine behind the same few calls ---------------------------------

// Firefox: puppeteer-core's own launch, over WebDriver BiDi.
async function firefox() {
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX,
    headless: true, protocol: 'webDriverBiDi' });
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  return {
    problems,
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (script) => page.evaluate(`(${script})()`),
    async key(step) {
      if (step.press) await page.keyboard.press(step.press);
      else await page.keyboard.type(step.type);
    },
    close: () => browser.close(),
  };
}

// A free port for a program that must be told one.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on('error', reject);
  });
}

// An X server of its own, on the first free display, which it names.
async function virtualScreen() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    server.stdio[3].on('data', (chunk) => resolve(`:${String(chunk).trim()}`));
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return { display, stop: () => stopProcess(server) };
}

function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill();
  return ended;
}

// The WebDriver names of the keys the scripts use.
const WEBDRIVER_KEYS = { Enter: Key.ENTER, Escape: Key.ESCAPE, Backspace: Key.BACK_SPACE,
  ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT };

// WebKit: WebKitWebDriver starts MiniBrowser for automation; it has no
// headless mode, so it shows on a virtual X server.
async function webkit() {
  const screen = await virtualScreen();
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: screen.display } });
  let driver;
  try {
    for (let tries = 0; !driver; tries++) {
      try {
        driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
        }).build();
      } catch (error) {
        if (tries > 50) throw error;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  } catch (error) {
    await stopProcess(driverProcess);
    await screen.stop();
    throw error;
  }
  return {
    // WebKitWebDriver passes on no console messages.
    problems: [],
    goto: (url) => driver.get(url),
    reload: () => driver.navigate().refresh(),
    evaluate: (script) => driver.executeScript(`return (${script})();`),
    async key(step) {
      const key = step.press ? WEBDRIVER_KEYS[step.press] : step.type;
      assert.ok(key, `no WebDriver key for ${step.press}`);
      await driver.actions().sendKeys(key).perform();
    },
    async close() {
      await driver.quit().catch(() => {});
      await stopProcess(driverProcess);
      await screen.stop();
    },
  };
}

// --- the checks, the same in every engine ----------------------------------

async function poll(browser, script, what, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (!(await browser.evaluate(script))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Types a key script as support.mjs's typeKeys does: each key once the
// program has taken the one before and waits at an empty keyboard.
async function typeKeys(browser, script) {
  for (const step of keySteps(script)) {
    await poll(browser, '() => window.orbiline && window.orbiline.waitingForKey()',
      'the program to wait for a key', 20000);
    await browser.key(step);
  }
}

async function awaitPicture(browser, expected, name, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let actual = Buffer.alloc(0);
  for (;;) {
    const text = await browser.evaluate('() => window.orbiline && window.orbiline.framesShown > 0 ' +
      '? window.orbiline.snapshot() : ""');
    actual = Buffer.from(text, 'base64');
    if (actual.equals(expected)) return 0;
    if (Date.now() > deadline) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (actual.length !== expected.length) return WIDTH * HEIGHT;
  fs.writeFileSync(`${outputDir()}/${name}-actual.png`, encodePng(actual));
  fs.writeFileSync(`${outputDir()}/${name}-expected.png`, encodePng(expected));
  return differingPixels(actual, expected);
}

const ENGINES = [
  { name: 'Firefox ESR', open: firefox, present: () => fs.existsSync(FIREFOX) },
  { name: 'WebKit', open: webkit, present: () => fs.existsSync(MINIBROWSER) },
];

for (const engine of ENGINES) {
  describe(engine.name, { skip: !engine.present() && `${engine.name} is not installed` }, () => {
    // A server of its own, to take away for the offline check.
    let site, server, browser;
    before(async () => {
      site = copyOfPage(0);
      server = await serveFolder(site);
      browser = await engine.open();
    });
    after(async () => {
      await browser?.close();
      await server?.stop();
      if (site) fs.rmSync(site, { recursive: true, force: true });
    });

    const cases = [
      { name: 'the menu', second: 7, keys: '' },
      // The arrows walk this maze to its centre, and the finale follows.
      { name: 'a maze walked with the keys', second: 7,
        keys: '1{Enter}3{Enter}2{Enter}x{Down}{Left}{Up}{Left}{Down}{Down}' },
    ];
    for (const c of cases) {
      test(`${c.name} is the replay's picture`, async () => {
        const expected = expectedPicture(c.second, c.keys);
        await browser.goto(server.url(`?second=${c.second}`));
        await typeKeys(browser, c.keys);
        const tag = `${engine.name}-${c.name}`.replace(/\W+/g, '-');
        const differing = await awaitPicture(browser, expected.rgb, tag, expected.virtualMs + SLACK_MS);
        assert.equal(differing, 0, `${differing} of ${WIDTH * HEIGHT} pixels differ`);
        assert.deepEqual(browser.problems, []);
      });
    }

    test('once loaded, the page starts again with no network', async () => {
      const menu = expectedPicture(9, '');
      await browser.goto(server.url('?second=9'));
      await poll(browser, '() => navigator.serviceWorker.controller !== null',
        'the service worker to take the page', 20000);
      await server.stop();
      await browser.reload();
      const differing = await awaitPicture(browser, menu.rgb, `${engine.name}-offline`, SLACK_MS);
      assert.equal(differing, 0, `${differing} pixels of the menu differ`);
      assert.ok(await browser.evaluate('() => navigator.serviceWorker.controller !== null'),
        'the worker served the page');
    });
  });
}
