// Benchmark of the page script in Chromium: the inbox poll's script time and
// the cost of decorating the conversation list after the service re-renders
// it. Prints figures with their targets beside them; never fails on them.
//
//   node bench/page-script.mjs [--script FILE] [--runs N]
//
// --script measures another copy of the page script (an older revision, say),
// so that before and after run on the same machine in the same conditions.
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { ROOT, launchBrowser, startService, withOrigin } from '../tests/web/helpers.mjs';

const { values: options } = parseArgs({
  options: {
    script: { type: 'string', default: join(ROOT, 'page-script/quillora.js') },
    runs: { type: 'string', default: '20' },
  },
});
const RUNS = Number(options.runs);
const scriptText = readFileSync(options.script, 'utf8');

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

const rows = [];
function figure(label, values, target, unit = 'ms') {
  const m = median(values);
  const spread = `${quantile(values, 0.25).toFixed(1)}–${quantile(values, 0.75).toFixed(1)} (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`;
  const verdict = target === undefined ? '' : m <= target ? 'within' : 'ABOVE';
  rows.push([label, `${m.toFixed(1)} ${unit}`, target === undefined ? '—' : `≤ ${target} ${unit}`, verdict, spread]);
  console.log(`${label.padEnd(52)} ${`${m.toFixed(1)} ${unit}`.padStart(10)}   target ${(target === undefined ? '—' : `≤ ${target} ${unit}`).padEnd(9)} ${verdict.padEnd(6)}  quartiles ${spread}`);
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

// The poll with its fetch answered inside the page from prepared bodies, so
// only the page's own work is timed. `changing`: A and B alternate (each poll
// sees three changed rows); otherwise every poll gets A unchanged.
async function pollTimes(browser, service, bodies, changing) {
  const { context, page } = await benchPage(browser, service.origin);
  await page.goto(service.origin + '/admin/test-links');
  await page.evaluate(([a, b, origin]) => {
    let call = 0;
    window.__benchFetch = (changes) => {
      window.fetch = async () => {
        const which = changes && call++ % 2 ? 'B' : 'A';
        const response = new Response(which === 'A' ? a : b, {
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
    };
  }, [...bodies, service.origin]);
  await page.evaluate((changes) => window.__benchFetch(changes), changing);
  // The first poll only takes note; two more let the engine warm up.
  for (let i = 0; i < 3; i++) await page.evaluate(() => window.__quilloraPoll());
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    times.push(await page.evaluate(async () => {
      const start = performance.now();
      await window.__quilloraPoll();
      return performance.now() - start;
    }));
  }
  await context.close();
  return times;
}

// Main-thread time of the web page, from Chromium's own counters.
async function mainThreadMs(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
}

// Polls against the test service itself (real request, HTTP cache and all),
// timed by the page's main-thread work; the list does not change.
async function realPollTimes(browser, service, count) {
  await service.control('reset', { conversations: inbox(count) });
  const { context, page } = await benchPage(browser, service.origin);
  await page.goto(service.origin + '/admin/test-links');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  for (let i = 0; i < 3; i++) await page.evaluate(() => window.__quilloraPoll());
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const before = await mainThreadMs(cdp);
    await page.evaluate(() => window.__quilloraPoll());
    times.push((await mainThreadMs(cdp)) - before);
  }
  await context.close();
  return times;
}

// Every MutationObserver callback of the page is timed; the service's own
// re-rendering is stopped so that only ours runs.
const OBSERVER_TIMER = `(() => {
  const Native = window.MutationObserver;
  window.__observerMs = 0;
  window.MutationObserver = class extends Native {
    constructor(callback) {
      super((records, observer) => {
        const start = performance.now();
        try { callback(records, observer); } finally { window.__observerMs += performance.now() - start; }
      });
    }
  };
})()`;

async function refreshTimes(browser, service, count) {
  await service.control('reset', { conversations: inbox(count) });
  const rowsHtml = JSON.parse((await get(service.origin, '/admin/api/inbox?filter=todas')).text).rows;
  const { context, page } = await benchPage(browser, service.origin, OBSERVER_TIMER);
  await page.route('**/admin/api/inbox*', (route) => route.abort());
  await page.goto(service.origin + '/admin/conversations');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const times = [];
  for (let i = 0; i < RUNS + 2; i++) {
    const ms = await page.evaluate(async (html) => {
      await new Promise((resolve) => setTimeout(resolve, 20));
      window.__observerMs = 0;
      document.getElementById('inbox-list').innerHTML = html;
      // Callbacks caused by the callbacks' own changes count too.
      for (let k = 0; k < 3; k++) await new Promise((resolve) => setTimeout(resolve, 0));
      return window.__observerMs;
    }, rowsHtml);
    if (i >= 2) times.push(ms);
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
    times,
    nodes: metric('Nodes'), listeners: metric('JSEventListeners'), heap: metric('JSHeapUsedSize'),
    ...perRow,
  };
}

// ---------------------------------------------------------------------------

const browser = await launchBrowser();
const service = await startService();
try {
  console.log(`page script: ${options.script}`);
  console.log(`median of ${RUNS}; quartiles and extremes beside each; 2 shared cores, so expect noise\n`);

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
    figure(`refresh after the service re-renders ${count} rows`, result.times, count === 1000 ? 5 : undefined);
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
  figure('poll, 1000 rows, unchanged, real request: main thread', await realPollTimes(browser, service, 1000));
} finally {
  await browser.close();
  await service.stop();
}
