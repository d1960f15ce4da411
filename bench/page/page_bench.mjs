// Times the page against the test host on a given user database:
//   node bench/page/page_bench.mjs --host <zarn_test_host> --db <portfolio database> [--runs 5] [--trace] [--profile]
// and prints one Markdown row per figure: the median of the runs, the part of
// it that the page's main thread was busy in long tasks (the rest is waiting
// for answers), and every run. `--trace` prints, for each run's page loads,
// every call's times and the long tasks, to see where the load waits.
// `--profile` prints, for the first run, where the page's main thread spent
// the Structure and the Performance tab's clicks (a CPU profile of each).
// Each run starts the host on a fresh copy of the database and the page in a
// fresh browser context, so no run sees another's writes or cache.
// The page load is timed twice a run: in a browser driven over its bare
// DevTools pipe, and under Playwright, whose network agent makes every call
// and answer dearer; the clicks are timed under Playwright. The load's budget
// is for the desktop program's own window: window_bench.sh times that.
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startTestHost } from '../../testkit/test_host.mjs';
import { launchPipeBrowser } from './devtools_pipe.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// Playwright comes with the front-end's own packages.
const requireFromUi = createRequire(join(here, '../../apps/desktop/ui/package.json'));
const { chromium } = requireFromUi('@playwright/test');

const budgets = [
  { key: 'load', work: 'page load in Chromium: all start-up calls answered', budgetMs: null },
  { key: 'playwrightLoad', work: 'the same under Playwright (its network agent in the page)', budgetMs: null },
  { key: 'performance', work: 'Performance tab: click to page responsive', budgetMs: 1000 },
  { key: 'scan', work: 'Scan transactions: click to responsive', budgetMs: 1000 },
];

// The page is counted as settled after this long without a call in flight or a long task.
const quietMs = 1500;

function options(argv) {
  const args = { runs: 5, trace: false, profile: false };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === '--trace' || flag === '--profile') {
      args[flag.slice(2)] = true;
      i--;
      continue;
    }
    if (value === undefined) usage();
    if (flag === '--host') args.host = resolve(value);
    else if (flag === '--db') args.db = resolve(value);
    else if (flag === '--runs') args.runs = Number(value);
    else usage();
  }
  if (!args.host || !args.db || !(args.runs >= 1)) usage();
  return args;
}

function usage() {
  console.error('usage: node bench/page/page_bench.mjs --host <zarn_test_host> --db <portfolio database> [--runs N] [--trace] [--profile]');
  process.exit(2);
}

async function startHost(exe, db) {
  const dataDir = mkdtempSync(join(tmpdir(), 'zarn-page-bench-'));
  copyFileSync(db, join(dataDir, 'portfolio.db'));
  const { url, child } = await startTestHost(exe, ['--data-dir', dataDir]);
  const stop = async () => {
    if (child.exitCode === null) {
      const exited = new Promise((ok) => child.once('exit', ok));
      child.kill('SIGTERM');
      await exited;
    }
    rmSync(dataDir, { recursive: true, force: true });
  };
  return { url, stop };
}

/**
 * In the page: the bridge over HTTP, as the browser tests install it, with a
 * log of when each call was answered and when the page next drew a frame and
 * was free again; and the end of every long task.
 */
function instrument() {
  const probe = { inFlight: 0, lastSettled: 0, lastLongTaskEnd: 0, mark: 0, longTasks: [], calls: [] };
  window.__pageBench = probe;
  new PerformanceObserver((list) => {
    for (const t of list.getEntries()) {
      probe.lastLongTaskEnd = Math.max(probe.lastLongTaskEnd, t.startTime + t.duration);
      probe.longTasks.push([t.startTime, t.duration]);
    }
  }).observe({ type: 'longtask', buffered: true });
  const settled = (call) =>
    requestAnimationFrame(() =>
      setTimeout(() => {
        probe.inFlight--;
        probe.lastSettled = call.drawn = performance.now();
      }, 0),
    );
  const post = async (path, body) => {
    probe.inFlight++;
    const call = { path, sent: performance.now() };
    probe.calls.push(call);
    try {
      const res = await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      const value = await res.json();
      call.answered = performance.now();
      if (!res.ok) throw value;
      return value;
    } finally {
      // After the caller's own reaction to the answer has run.
      setTimeout(() => settled(call), 0);
    }
  };
  window.__ZARN_BRIDGE__ = { invoke: (cmd, args) => post(`/ipc/${encodeURIComponent(cmd)}`, args ?? {}) };
  // The user's database, with the decisions' prices counted as refreshed today: no run reaches for the network.
  localStorage.setItem('zarn_data_source', 'Portfolio');
  localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now()));
}

/**
 * Waits until the page has been quiet for quietMs; returns the time from
 * `from` (page time) to when it last settled, and the long tasks' share of it.
 */
async function settledSince(page, from) {
  for (;;) {
    const p = await page.evaluate(() => ({ ...window.__pageBench, now: performance.now() }));
    const last = Math.max(p.lastSettled, p.lastLongTaskEnd);
    if (p.inFlight === 0 && p.now - last >= quietMs) {
      const busy = p.longTasks.filter(([start]) => start >= from).reduce((sum, [, duration]) => sum + duration, 0);
      return { ms: last - from, busy };
    }
    await page.waitForTimeout(100);
  }
}

/**
 * Prints the page load's files and calls: when each left the page, went on
 * the wire (after waiting for one of the browser's connections to the host),
 * had its first byte and its last back, was answered to the caller (its JSON
 * read) and drawn; then the long tasks. Page times in ms from navigation.
 */
async function printTrace(page, label) {
  const { calls, longTasks, resources } = await page.evaluate(() => ({
    calls: window.__pageBench.calls,
    longTasks: window.__pageBench.longTasks,
    resources: performance.getEntriesByType('resource').map((r) => ({
      name: new URL(r.name).pathname,
      startTime: r.startTime,
      requestStart: r.requestStart,
      responseStart: r.responseStart,
      responseEnd: r.responseEnd,
    })),
  }));
  const ms = (t) => (t === undefined ? '-' : t.toFixed(0)).padStart(6);
  const unmatched = [...resources];
  console.error(`run ${label} page load trace: call, left, on the wire, first byte, received, answered, drawn`);
  for (const r of unmatched.filter((r) => !r.name.startsWith('/ipc/'))) {
    console.error(`  ${r.name.padEnd(44)} ${ms(r.startTime)} ${ms(r.requestStart)} ${ms(r.responseStart)} ${ms(r.responseEnd)}`);
  }
  for (const c of calls) {
    const at = unmatched.findIndex((r) => r.name === c.path && Math.abs(r.startTime - c.sent) < 5);
    const r = at < 0 ? {} : unmatched.splice(at, 1)[0];
    const name = decodeURIComponent(c.path.slice('/ipc/'.length));
    console.error(`  ${name.padEnd(44)} ${ms(c.sent)} ${ms(r.requestStart)} ${ms(r.responseStart)} ${ms(r.responseEnd)} ${ms(c.answered)} ${ms(c.drawn)}`);
  }
  const tasks = longTasks.map(([start, duration]) => `${start.toFixed(0)}+${duration.toFixed(0)}`).join(' ');
  console.error(`  long tasks: ${tasks}`);
}

/**
 * Runs `work` under the DevTools CPU profiler and prints the functions that
 * took the most of the page's main thread by their own time (not their callees'),
 * with their script, and the profile's total.
 */
async function profiled(page, label, work) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  const result = await work();
  const { profile } = await cdp.send('Profiler.stop');
  await cdp.detach();
  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const selfMs = new Map();
  profile.samples.forEach((id, i) => {
    const { functionName, url, lineNumber, columnNumber } = nodes.get(id).callFrame;
    const file = url ? url.slice(url.lastIndexOf('/') + 1) : '';
    const key = `${functionName || '(anonymous)'} ${file}${file ? `:${lineNumber + 1}:${columnNumber + 1}` : ''}`;
    selfMs.set(key, (selfMs.get(key) ?? 0) + profile.timeDeltas[i] / 1000);
  });
  const total = [...selfMs.values()].reduce((a, b) => a + b, 0);
  console.error(`profile of ${label}: ${total.toFixed(0)} ms sampled; by own time:`);
  for (const [key, ms] of [...selfMs].sort((a, b) => b[1] - a[1]).slice(0, 25)) {
    console.error(`  ${ms.toFixed(1).padStart(7)} ms  ${key}`);
  }
  return result;
}

/** Clicks the button and times it from the click to the settled page. */
async function timeClick(page, button) {
  await page.evaluate(() => {
    document.addEventListener('click', () => (window.__pageBench.mark = performance.now()), { capture: true, once: true });
  });
  await button.click();
  const start = await page.evaluate(() => window.__pageBench.mark);
  return settledSince(page, start);
}

const viewport = { width: 1280, height: 1024 };
const browserArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'];

async function timeLoad(page, url, trace, label) {
  await page.addInitScript(instrument);
  await page.goto(url);
  const load = await settledSince(page, 0);
  if (trace) await printTrace(page, label);
  return load;
}

async function runBare(browser, args, index) {
  const host = await startHost(args.host, args.db);
  const page = await browser.newPage(viewport);
  try {
    return await timeLoad(page, host.url, args.trace, `${index} (bare DevTools pipe)`);
  } finally {
    await page.close();
    await host.stop();
  }
}

async function run(browser, args, index) {
  const host = await startHost(args.host, args.db);
  const context = await browser.newContext({ viewport });
  try {
    const page = await context.newPage();
    const playwrightLoad = await timeLoad(page, host.url, args.trace, `${index} (Playwright)`);

    const tab = (name) => page.getByRole('button', { name, exact: true });
    const clickPerformance = () => timeClick(page, tab('Performance'));
    let performance;
    if (args.profile && index === 1) {
      // The Structure tab first: its figure is not among the table's.
      await profiled(page, 'the Structure tab', () => timeClick(page, tab('Structure')));
      performance = await profiled(page, 'the Performance tab', clickPerformance);
    } else {
      performance = await clickPerformance();
    }

    await page.getByRole('button', { name: 'Decisions', exact: true }).click();
    await settledSince(page, 0);
    const scan = await timeClick(page, page.getByRole('button', { name: 'Scan transactions' }));
    const proposals = await page.locator('.inbox-tabs .tab').first().textContent();
    return { playwrightLoad, performance, scan, proposals };
  } finally {
    await context.close();
    await host.stop();
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};

async function main() {
  const args = options(process.argv.slice(2));
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: browserArgs });
  const bare = await launchPipeBrowser('/usr/bin/chromium', browserArgs);
  const runs = [];
  try {
    for (let i = 0; i < args.runs; i++) {
      const load = await runBare(bare, args, i + 1);
      const r = { load, ...(await run(browser, args, i + 1)) };
      const text = budgets.map(({ key }) => `${key} ${r[key].ms.toFixed(0)} ms (busy ${r[key].busy.toFixed(0)})`).join(', ');
      console.error(`run ${i + 1}: ${text}; ${r.proposals}`);
      runs.push(r);
    }
  } finally {
    await Promise.all([browser.close(), bare.close()]);
  }
  console.log('| work | median | of it in long tasks | budget | runs |');
  console.log('|---|---|---|---|---|');
  for (const { key, work, budgetMs } of budgets) {
    const values = runs.map((r) => r[key].ms);
    const m = median(values);
    const busy = median(runs.map((r) => r[key].busy));
    const budget = budgetMs === null ? '—' : `≤ ${budgetMs} ms (${m <= budgetMs ? 'within' : 'OVER'})`;
    const all = values.map((v) => v.toFixed(0)).join(', ');
    console.log(`| ${work} | ${m.toFixed(0)} ms | ${busy.toFixed(0)} ms | ${budget} | ${all} |`);
  }
}

await main();
