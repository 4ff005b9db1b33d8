// Lighthouse's accessibility and best-practices audits of the served page,
// in the system's Chromium with a profile of its own, on a phone's screen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { CHROMIUM_FLAGS, chromiumPath, outputDir, pageUrl } from './support.mjs';

const CATEGORIES = ['accessibility', 'best-practices'];
const LEAST_SCORE = 0.95;

test('Lighthouse: accessibility and best practices score at least 95', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiline-lighthouse-'));
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath(), chromeFlags: CHROMIUM_FLAGS, userDataDir: profile,
  });
  try {
    const result = await lighthouse(pageUrl('?second=7'), {
      port: chrome.port, output: 'html', logLevel: 'error', onlyCategories: CATEGORIES,
      // Neither category measures speed, so the page loads unthrottled.
      throttlingMethod: 'provided',
    });
    fs.writeFileSync(path.join(outputDir(), 'lighthouse.html'), result.report);
    const { categories, audits } = result.lhr;
    const scores = Object.fromEntries(CATEGORIES.map((id) => [id, categories[id].score]));
    console.log(`Lighthouse ${result.lhr.lighthouseVersion}: ${JSON.stringify(scores)}`);
    for (const id of CATEGORIES) {
      const failed = categories[id].auditRefs
        .filter((ref) => ref.weight > 0 && audits[ref.id].score !== null && audits[ref.id].score < 1)
        .map((ref) => `${ref.id}: ${audits[ref.id].title}`);
      assert.ok(scores[id] >= LEAST_SCORE, `${id} scores ${scores[id]}; failed: ${failed.join('; ')}`);
    }
    assert.equal(result.lhr.runtimeError, undefined, 'Lighthouse ran to its end');
  } finally {
    await chrome.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
