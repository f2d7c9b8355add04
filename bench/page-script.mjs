// Benchmark of the page script in Chromium: the inbox poll's script time and
// the cost of decorating the conversation list after the service re-renders
// it. Prints figures with their targets beside them; never fails on them.
//
// The poll's times are CPU time of the page's main thread (Chromium's own
// counter), so that other work on a shared machine does not count; the wall
// time of the same runs is printed beside them. The list decoration is timed
// inside the page (see refreshTimes).
//
//   node bench/page-script.mjs [--script FILE] [--runs N]
//
// Without --script it measures the page script bundled from its modules, as
// the build embeds it; --script measures another copy (an older revision's
// bundle, say), so that before and after run on the same machine in the same
// conditions.
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { bundlePageScript } from '../page-script/build.mjs';
import { ROOT, launchBrowser, startService, withOrigin } from '../tests/web/helpers.mjs';

const { values: options } = parseArgs({
  options: {
    script: { type: 'string' },
    runs: { type: 'string', default: '20' },
  },
});
const RUNS = Number(options.runs);
const scriptText = options.script ? readFileSync(options.script, 'utf8') : bundlePageScript();

// ---------------------------------------------------------------------------
// Figures

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.round(q * (sorted.length - 1))))];
}

// Each run is [CPU ms, wall ms].
function figure(label, runs, target, unit = 'ms') {
  const cpu = runs.map((r) => r[0]);
  const wall = runs.map((r) => r[1]);
  const m = median(cpu);
  const spread = `${quantile(cpu, 0.25).toFixed(1)}–${quantile(cpu, 0.75).toFixed(1)}`;
  const verdict = target === undefined ? '' : m <= target ? 'within' : 'ABOVE';
  console.log(
    `${label.padEnd(50)} ${`${m.toFixed(1)} ${unit}`.padStart(10)}  ` +
      `target ${(target === undefined ? '—' : `≤ ${target} ${unit}`).padEnd(9)} ${verdict.padEnd(6)} ` +
      `quartiles ${spread.padEnd(11)} wall median ${median(wall).toFixed(1)} (quartiles ${quantile(wall, 0.25).toFixed(1)}–${quantile(wall, 0.75).toFixed(1)})`
  );
}

// Times measured inside the page: median and quartiles.
function wallFigure(label, values, target) {
  const m = median(values);
  const verdict = target === undefined ? '' : m <= target ? 'within' : 'ABOVE';
  console.log(
    `${label.padEnd(50)} ${`${m.toFixed(1)} ms`.padStart(10)}  ` +
      `target ${(target === undefined ? '—' : `≤ ${target} ms`).padEnd(9)} ${verdict.padEnd(6)} ` +
      `quartiles ${quantile(values, 0.25).toFixed(1)}–${quantile(values, 0.75).toFixed(1)} (wall time in the page)`
  );
}

function fact(label, value, note = '') {
  console.log(`${label.padEnd(52)} ${String(value).padStart(10)}   ${note}`);
}

// ---------------------------------------------------------------------------
// The test service and its markup

function get(origin, path) {
  const ca = readFileSync(join(ROOT, 'tests/service/certs/localhost.pem'));
  return new Promise((resolve, reject) => {
    const req = request(origin + path, { ca }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, text }));
    });
    req.on('error', reject);
    req.end();
  });
}

function inbox(count, changed = 0) {
  const list = [];
  for (let i = 0; i < count; i++) {
    const id = 100000 + i;
    list.push({
      id, name: `Candidata ${i}`, unread: i % 3 === 0,
      time: i < changed ? '23:59' : '10:00', text: `Mensaje ${i} sobre la vacante de la semana que viene`,
    });
  }
  return list;
}

// Two versions of an N-row list page: A, and B with three rows changed.
async function listBodies(service, count) {
  await service.control('reset', { conversations: inbox(count) });
  const a = (await get(service.origin, '/admin/conversations?filter=todas')).text;
  await service.control('reset', { conversations: inbox(count, 3) });
  const b = (await get(service.origin, '/admin/conversations?filter=todas')).text;
  return [a, b];
}

// ---------------------------------------------------------------------------
// Pages

// A context whose pages get a bridge that drops every command and, first of
// all, anything the measurement itself needs.
async function benchPage(browser, origin, before = '') {
  const context = await browser.newContext({ ignoreHTTPSErrors: true });
  const page = await context.newPage();
  await page.addInitScript(
    before + ';window.__shellBridge = { invoke() { return Promise.resolve(null); } };\n' +
      'window.__qlrWin = "main";\n' + withOrigin(scriptText, origin)
  );
  return { context, page };
}

// Main-thread CPU time of the page, from Chromium's own counters.
async function threadMs(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'ThreadTime').value * 1000;
}

// Runs fn (a page function) and returns [main-thread CPU ms, wall ms as the
// page measured it]. fn returns its own wall time.
async function measured(page, cdp, fn, arg) {
  const before = await threadMs(cdp);
  const wall = await page.evaluate(fn, arg);
  return [(await threadMs(cdp)) - before, wall];
}

// What measuring itself costs: an evaluation that does nothing.
async function overhead(page, cdp) {
  const runs = [];
  for (let i = 0; i < 10; i++) runs.push((await measured(page, cdp, () => 0))[0]);
  return median(runs);
}

// The poll with its fetch answered inside the page from prepared bodies, so
// only the page's own work is timed. `changing`: A and B alternate (each poll
// sees three changed rows); otherwise every poll gets A unchanged.
async function pollTimes(browser, service, bodies, changing) {
  const { context, page } = await benchPage(browser, service.origin);
  await page.goto(service.origin + '/admin/test-links');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  await page.evaluate(([a, b, origin, changes]) => {
    let call = 0;
    // Bytes, as the network gives them: decoding is the page's work, encoding
    // is not.
    const bytes = { A: new TextEncoder().encode(a), B: new TextEncoder().encode(b) };
    window.fetch = async () => {
      const which = changes && call++ % 2 ? 'B' : 'A';
      const response = new Response(bytes[which], {
        status: 200,
        headers: {
          'Content-Type': 'text/html; charset=utf-8',
          ETag: `"${which}"`,
          'Last-Modified': which === 'A' ? 'Mon, 07 Jan 2030 09:00:00 GMT' : 'Mon, 07 Jan 2030 09:05:00 GMT',
        },
      });
      Object.defineProperty(response, 'url', { value: origin + '/admin/conversations?filter=todas' });
      return response;
    };
  }, [...bodies, service.origin, changing]);
  return timedPolls(context, page, cdp);
}

// Three polls to warm up (the first only takes note), then RUNS timed ones.
async function timedPolls(context, page, cdp) {
  for (let i = 0; i < 3; i++) await page.evaluate(() => window.__quilloraPoll());
  const base = await overhead(page, cdp);
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    const [cpu, wall] = await measured(page, cdp, async () => {
      const start = performance.now();
      await window.__quilloraPoll();
      return performance.now() - start;
    });
    runs.push([cpu - base, wall]);
  }
  await context.close();
  return runs;
}

// Polls against the test service itself (real request, HTTP cache and all);
// the list does not change.
async function realPollTimes(browser, service, count) {
  await service.control('reset', { conversations: inbox(count) });
  const { context, page } = await benchPage(browser, service.origin);
  await page.goto(service.origin + '/admin/test-links');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  return timedPolls(context, page, cdp);
}

// Every MutationObserver callback of the page is held back until the
// benchmark runs it, so that its time is measured apart from the
// re-rendering that caused it; the service's own re-rendering is stopped.
const OBSERVER_HOLD = `(() => {
  const Native = window.MutationObserver;
  const held = [];
  window.MutationObserver = class extends Native {
    constructor(callback) {
      super((records, observer) => held.push(() => callback(records, observer)));
    }
  };
  // Runs what is held, and what that causes, until nothing is left.
  window.__runObservers = async () => {
    const start = performance.now();
    while (held.length) {
      while (held.length) held.shift()();
      await Promise.resolve();
    }
    return performance.now() - start;
  };
})()`;

// The refresh is timed inside the page (wall time of the observer's
// callbacks and of the layout they cause), not with the thread's CPU
// counter: reading that counter takes a round trip after which the browser
// has drawn a frame, and that frame lays the whole list out again only
// because the benchmark laid it out before the observer ran, which a real
// re-rendering never does (the observer runs before the next frame).
async function refreshTimes(browser, service, count) {
  await service.control('reset', { conversations: inbox(count) });
  const rowsHtml = JSON.parse((await get(service.origin, '/admin/api/inbox?filter=todas')).text).rows;
  const { context, page } = await benchPage(browser, service.origin, OBSERVER_HOLD);
  await page.route('**/admin/api/inbox*', (route) => route.abort());
  await page.goto(service.origin + '/admin/conversations');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  await page.evaluate(() => window.__runObservers());
  const runs = [];
  const layouts = [];
  for (let i = 0; i < RUNS + 2; i++) {
    // The service's re-rendering, laid out and shown, before anything of ours.
    await page.evaluate(async (html) => {
      document.getElementById('inbox-list').innerHTML = html;
      void document.body.offsetHeight;
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    }, rowsHtml);
    await cdp.send('HeapProfiler.collectGarbage'); // the old rows' garbage is not ours
    // Ours: the observer's work, then the layout that it causes.
    const [observer, layout] = await page.evaluate(async () => {
      const observed = await window.__runObservers();
      const start = performance.now();
      void document.body.offsetHeight;
      return [observed, performance.now() - start];
    });
    if (i >= 2) {
      runs.push(observer);
      layouts.push(layout);
    }
  }
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metric = (name) => metrics.find((m) => m.name === name).value;
  const perRow = await page.evaluate(() => {
    const rowsShown = document.querySelectorAll('.norva-inbox-row').length;
    const added = document.querySelectorAll('[data-qlr-row-pop], [data-qlr-row-pop] *').length;
    return { rowsShown, added };
  });
  await context.close();
  return {
    runs, layouts,
    nodes: metric('Nodes'), listeners: metric('JSEventListeners'), heap: metric('JSHeapUsedSize'),
    ...perRow,
  };
}

// ---------------------------------------------------------------------------

const browser = await launchBrowser();
const service = await startService();
try {
  console.log(`page script: ${options.script}`);
  console.log(`poll: main-thread CPU time, median of ${RUNS}, quartiles beside; wall time for reference (2 shared cores: noisy)`);
  console.log(`refresh: wall time in the page, median of ${RUNS}\n`);

  for (const count of [1000, 10000]) {
    const bodies = await listBodies(service, count);
    const target = count === 1000 ? 15 : undefined;
    figure(`poll, ${count} rows, 3 rows changed each time`, await pollTimes(browser, service, bodies, true), target);
    if (count === 1000) {
      fact('  (list page size)', `${Math.round(bodies[0].length / 1024)} KB`);
    }
  }
  for (const count of [1000, 10000]) {
    const result = await refreshTimes(browser, service, count);
    wallFigure(`refresh after the service re-renders ${count} rows`, result.runs, count === 1000 ? 5 : undefined);
    wallFigure(`  layout that the refresh causes, ${count} rows`, result.layouts);
    if (count === 1000) {
      fact('  nodes added per decorated row', (result.added / result.rowsShown).toFixed(1));
      fact('  page DOM nodes / event listeners after GC', `${result.nodes} / ${result.listeners}`);
      fact('  page JS heap used after GC', `${(result.heap / 1048576).toFixed(1)} MB`);
    }
  }
  console.log('\nidle: polls of an unchanged inbox');
  for (const count of [1000, 10000]) {
    const bodies = await listBodies(service, count);
    figure(`poll, ${count} rows, unchanged, fetch answered in page`, await pollTimes(browser, service, bodies, false));
  }
  figure('poll, 1000 rows, unchanged, real request', await realPollTimes(browser, service, 1000));
} finally {
  await browser.close();
  await service.stop();
}
