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

// A load's timings vary from run to run on a busy machine, so the page is
// audited RUNS times and judged on the median performance score, as
// Lighthouse's own advice has it; the other categories must hold in every
// run.
const RUNS = 3;

async function audit(port) {
  const result = await lighthouse(pageUrl('?second=7'), {
    port, output: 'html', logLevel: 'error', onlyCategories: CATEGORIES,
  });
  assert.equal(result.lhr.runtimeError, undefined, 'Lighthouse ran to its end');
  const { categories, audits } = result.lhr;
  const scores = Object.fromEntries(CATEGORIES.map((id) => [id, categories[id].score]));
  const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
    'cumulative-layout-shift', 'speed-index'].map((id) => `${id} ${audits[id].displayValue}`);
  console.log(`Lighthouse ${result.lhr.lighthouseVersion}: ${JSON.stringify(scores)}; ${metrics.join(', ')}`);
  // What falls short of full marks, to say why a score is low.
  const short = Object.fromEntries(CATEGORIES.map((id) => [id, categories[id].auditRefs
    .filter((ref) => ref.weight > 0 && audits[ref.id].score !== null && audits[ref.id].score < 1)
    .map((ref) => `${ref.id}: ${audits[ref.id].title} (${audits[ref.id].displayValue ?? audits[ref.id].score})`)
    .join('; ')]));
  return { scores, short, report: result.report };
}

test('Lighthouse on a phone: performance at least 95, accessibility, best practices and SEO 100', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiline-lighthouse-'));
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath(), chromeFlags: CHROMIUM_FLAGS, userDataDir: profile,
  });
  try {
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await audit(chrome.port));
    runs.sort((a, b) => a.scores.performance - b.scores.performance);
    const median = runs[RUNS >> 1];
    fs.writeFileSync(path.join(outputDir(), 'lighthouse.html'), median.report);
    for (const id of CATEGORIES.filter((c) => c !== 'performance')) {
      for (const run of runs) {
        assert.ok(run.scores[id] >= LEAST_SCORES[id], `${id} scores ${run.scores[id]}; short: ${run.short[id]}`);
      }
    }
    assert.ok(median.scores.performance >= LEAST_SCORES.performance,
      `performance scores ${median.scores.performance} in the median run; short: ${median.short.performance}`);
  } finally {
    await chrome.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
