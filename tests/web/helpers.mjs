// Shared pieces of the browser tests: the test service, Debian's Chromium,
// the page script loaded the way the shell loads it, and a recording stub of
// the command bridge.
import { after } from 'node:test';
import { spawn } from 'node:child_process';
import { createHash, createPublicKey } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium } from 'playwright-core';
import { bundlePageScript } from '../../page-script/build.mjs';

export const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const ORIGIN_TOKEN = '__QUILLORA_SERVICE_ORIGIN__';

// trustService: the test service's certificate is trusted by its key instead
// of every certificate error being ignored; only then does Chromium keep the
// service's responses in its HTTP cache.
export function launchBrowser({ trustService = false } = {}) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      trustService ? '--ignore-certificate-errors-spki-list=' + serviceKeyHash() : '--ignore-certificate-errors',
    ],
  });
}

function serviceKeyHash() {
  const pem = readFileSync(join(ROOT, 'tests/service/certs/localhost.pem'));
  const key = createPublicKey(pem).export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(key).digest('base64');
}

// Starts tests/service/server.py on a free port (or the given one) and waits
// for its "listening on" line.
export async function startService({ port = 0, login = false } = {}) {
  const args = [join(ROOT, 'tests/service/server.py'), '--port', String(port)];
  if (!login) args.push('--no-login');
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const origin = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /listening on (https:\/\/localhost:\d+)/.exec(out);
      if (match) resolve(match[1]);
    });
    child.once('exit', (code) => reject(new Error(`test service ended with ${code}: ${out}`)));
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const service = {
    origin,
    port: Number(new URL(origin).port),
    control: (path, body) => controlRequest(origin, path, body),
    async requests(pathPrefix = '') {
      return (await service.control('requests')).filter((r) => r.path.startsWith(pathPrefix));
    },
    async stop() {
      child.kill('SIGTERM');
      await exited;
    },
  };
  return service;
}

// The control API, trusting exactly the test service's own certificate.
function controlRequest(origin, path, body) {
  const ca = readFileSync(join(ROOT, 'tests/service/certs/localhost.pem'));
  return new Promise((resolve, reject) => {
    const req = request(
      origin + '/__control/' + path,
      { method: body === undefined ? 'GET' : 'POST', ca, headers: { 'Content-Type': 'application/json' } },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => (text += chunk));
        res.on('end', () => {
          if (res.statusCode === 200) resolve(JSON.parse(text));
          else reject(new Error(`control ${path}: ${res.statusCode} ${text}`));
        });
      }
    );
    req.on('error', reject);
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

// One browser and one test service for a test file, both closed once the
// file's tests have run.
export async function openBrowserAndService() {
  const browser = await launchBrowser();
  const service = await startService();
  after(async () => {
    await browser.close();
    await service.stop();
  });
  return { browser, service };
}

export function withOrigin(text, origin) {
  return text.split(ORIGIN_TOKEN).join(origin);
}

// A file of ui/ with the service origin written in, as the build embeds it.
export function uiAsset(name, origin) {
  return withOrigin(readFileSync(join(ROOT, 'ui', name), 'utf8'), origin);
}

// The key that the asset server writes into its pages for the error pages
// of one run; here, the same for every page served.
export const ERROR_PAGE_KEY = '4242-1717';

// Serves ui/ at `base` in `context` as the shell's asset origin would: its
// scripts and the logo by name, and `document` (with a fresh style nonce,
// the run's error page key and the policy header) at every other address.
export async function serveUi(context, base, document, origin) {
  const nonce = String(Math.floor(Math.random() * 1e15));
  const policy =
    `default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline' 'nonce-${nonce}'; ` +
    `script-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'; connect-src ${origin}`;
  const types = { '.js': 'text/javascript', '.svg': 'image/svg+xml' };
  await context.route(base + '/**', (route) => {
    const path = new URL(route.request().url()).pathname;
    const type = types[path.slice(path.lastIndexOf('.'))];
    if (type && path !== '/' + document) {
      return route.fulfill({ body: uiAsset(path.slice(1), origin), contentType: type });
    }
    return route.fulfill({
      body: uiAsset(document, origin).replace('__QUILLORA_STYLE_NONCE__', nonce)
        .replaceAll('__QUILLORA_ERROR_PAGE_KEY__', ERROR_PAGE_KEY),
      contentType: 'text/html; charset=utf-8',
      headers: { 'Content-Security-Policy': policy },
    });
  });
}

// The page script as the build embeds it: its modules bundled into one.
let bundled = null;
export function pageScript(origin) {
  bundled ??= bundlePageScript();
  return withOrigin(bundled, origin);
}

// A page whose documents all get a recording stub of the command bridge
// (unless bridge is false) and the window's initialization script.
// bridge 'reject' makes every command fail.
export async function scriptedPage(browser, origin, { win = 'main', bridge = true, ignoreHTTPSErrors = true } = {}) {
  const context = await browser.newContext({ ignoreHTTPSErrors });
  const page = await context.newPage();
  const commands = [];
  if (bridge) {
    await page.exposeBinding('__recordCommand', (_source, name, args) => {
      commands.push({ name, args });
    });
    await page.addInitScript((mode) => {
      window.__shellBridge = {
        invoke(name, args) {
          window.__recordCommand(name, JSON.parse(JSON.stringify(args)));
          return mode === 'reject' ? Promise.reject(new Error('refused')) : Promise.resolve(null);
        },
      };
    }, bridge);
  }
  await page.addInitScript(`window.__qlrWin = ${JSON.stringify(win)};\n` + pageScript(origin));
  return { page, context, commands };
}

// Waits until check() returns a truthy value (checked every 25 ms).
export async function eventually(check, { timeout = 5000, message = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${message}`);
    await sleep(25);
  }
}

// Lets commands sent through the exposed binding arrive.
export async function settle(page) {
  await page.evaluate(() => 0);
  await sleep(150);
}

// A fake clock that moves only when the test runs it.
export async function pausedClock(page) {
  const start = Date.parse('2030-01-07T09:00:00Z');
  await page.clock.install({ time: start });
  await page.clock.pauseAt(start + 1000);
}
