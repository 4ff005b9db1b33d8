// Lighthouse's audits of the served page as a phone loads it (its default:
// a mid-range phone's screen, processor and network, simulated), in the
// system's Chromium with a profile of its own: performance, accessibility,
// best practices and what search engines read.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { CHROMIUM_FLAGS, chromiumPath, outputDir, pageUrl } from './support.mjs';

const LEAST_SCORES = { performance: 0.95, accessibility: 1, 'best-practices': 1, seo: 1 };
const CATEGORIES = Object.keys(LEAST_SCORES);

test('Lighthouse on a phone: performance at least 95, accessibility, best practices and SEO 100', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiline-lighthouse-'));
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath(), chromeFlags: CHROMIUM_FLAGS, userDataDir: profile,
  });
  try {
    const result = await lighthouse(pageUrl('?second=7'), {
      port: chrome.port, output: 'html', logLevel: 'error', onlyCategories: CATEGORIES,
    });
    fs.writeFileSync(path.join(outputDir(), 'lighthouse.html'), result.report);
    const { categories, audits } = result.lhr;
    const scores = Object.fromEntries(CATEGORIES.map((id) => [id, categories[id].score]));
    const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
      'cumulative-layout-shift', 'speed-index'].map((id) => `${id} ${audits[id].displayValue}`);
    console.log(`Lighthouse ${result.lhr.lighthouseVersion}: ${JSON.stringify(scores)}; ${metrics.join(', ')}`);
    assert.equal(result.lhr.runtimeError, undefined, 'Lighthouse ran to its end');
    for (const id of CATEGORIES) {
      const failed = categories[id].auditRefs
        .filter((ref) => ref.weight > 0 && audits[ref.id].score !== null && audits[ref.id].score < 1)
        .map((ref) => `${ref.id}: ${audits[ref.id].title} (${audits[ref.id].displayValue ?? audits[ref.id].score})`);
      assert.ok(scores[id] >= LEAST_SCORES[id], `${id} scores ${scores[id]}; short of full marks: ${failed.join('; ')}`);
    }
  } finally {
    await chrome.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
