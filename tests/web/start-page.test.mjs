// The start page in Chromium: served like the shell's asset server does (the
// origin written in, a style nonce and the content security policy), against
// the test service.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, openBrowserAndService, pausedClock, serveUi, startService } from './helpers.mjs';

// A local origin, as the shell's asset origin is; requests from it to the
// service on the loopback address need the local-network permission.
const START = 'http://localhost:9';

const { browser, service } = await openBrowserAndService();

// Serves ui/ at START for the given service origin, as the shell would.
async function servedStartPage(origin, { offline = false, clock = false } = {}) {
  const context = await browser.newContext({ ignoreHTTPSErrors: true });
  await context.grantPermissions(['local-network-access']);
  const page = await context.newPage();
  await serveUi(context, START, 'index.html', origin);
  const probes = [];
  page.on('request', (request) => {
    if (request.url().includes('/favicon.svg?ping=')) probes.push(request.url());
  });
  const violations = [];
  page.on('console', (message) => {
    if (/Content Security Policy/.test(message.text())) violations.push(message.text());
  });
  if (offline) await context.setOffline(true);
  if (clock) await pausedClock(page);
  return { page, context, probes, violations };
}

async function shownState(page) {
  return page.evaluate(() => ({
    title: document.getElementById('title').textContent,
    offlineShown: !document.getElementById('offline').hidden,
    loading: document.getElementById('box').classList.contains('loading'),
    // Busy, not disabled: a disabled button would drop the focus.
    retryDisabled: document.getElementById('retry').getAttribute('aria-disabled') === 'true',
    said: document.getElementById('said').textContent,
  }));
}

describe('start page', () => {
  test('opens the admin page once the service answers, without a history entry', async () => {
    const { page, context, violations } = await servedStartPage(service.origin);
    await page.goto(START + '/index.html');
    await page.waitForURL(service.origin + '/admin');
    await page.goBack();
    assert.ok(!page.url().startsWith(START), `went back to ${page.url()}`);
    assert.deepEqual(violations, []);
    const probe = (await service.requests('/favicon.svg?ping=')).at(-1);
    assert.match(probe.path, /^\/favicon\.svg\?ping=\d{13}$/);
    await context.close();
  });

  test('is built as described, with its texts and styles working under the policy', async () => {
    const { page, context } = await servedStartPage(service.origin, { offline: true });
    await page.goto(START + '/');
    const look = await page.evaluate(() => {
      const style = (el) => getComputedStyle(el);
      const logo = document.querySelector('img.logo');
      return {
        lang: document.documentElement.lang,
        title: document.title,
        bodyBackground: style(document.body).backgroundColor,
        logo: [logo.getAttribute('src'), logo.getAttribute('alt'), style(logo).width],
        paragraph: document.querySelector('#offline p').textContent,
        retry: [document.getElementById('retry').textContent, style(document.getElementById('retry')).backgroundColor],
        hint: document.getElementById('hint').textContent,
        inlineScripts: [...document.scripts].filter((s) => !s.src).length,
      };
    });
    assert.deepEqual(look, {
      lang: 'es',
      title: 'Quillora',
      bodyBackground: 'rgb(251, 244, 236)',
      logo: ['logo.svg', '', '72px'],
      paragraph: 'No hay conexión a internet. En cuanto vuelva, Quillora se abre sola.',
      retry: ['Reintentar', 'rgb(203, 75, 66)'],
      hint: 'Revisa el Wi-Fi o el cable de red.',
      inlineScripts: 0,
    });
    await context.close();
  });

  test('while the browser is offline: no probe, "Sin conexión" at once, "online" retries immediately', async () => {
    const { page, context, probes } = await servedStartPage(service.origin, { offline: true, clock: true });
    await page.goto(START + '/index.html');
    assert.deepEqual(await shownState(page), {
      title: 'Sin conexión', offlineShown: true, loading: false, retryDisabled: false,
      said: 'Sin conexión. No hay conexión a internet. En cuanto vuelva, Quillora se abre sola.',
    });
    await page.clock.runFor(15000); // three ticks, each returning at once
    assert.equal(probes.length, 0);
    await context.setOffline(false); // fires "online"
    await page.waitForURL(service.origin + '/admin');
    assert.equal(probes.length, 1);
    await context.close();
  });

  test('a service that answers with an error status counts as reachable', async () => {
    for (const status of [404, 500]) {
      await service.control('config', { favicon_status: status });
      const { page, context } = await servedStartPage(service.origin);
      await page.goto(START + '/index.html');
      await page.waitForURL(service.origin + '/admin');
      await context.close();
    }
    await service.control('config', { favicon_status: 200 });
  });

  test('opens `next` only when it names a page of the service', async () => {
    const origin = service.origin;
    const home = origin + '/admin';
    const cases = [
      [null, home],
      ['', home],
      [origin + '/admin/conversations?conversation=12', origin + '/admin/conversations?conversation=12'],
      [origin + '/admin/conversations/12', origin + '/admin/conversations/12'],
      [origin, home],
      [origin + '@127.0.0.1/admin', home],
      [`https://127.0.0.1:${service.port}/admin`, home],
      ['/admin/conversations', home],
      ['javascript:alert(1)', home],
    ];
    const { context } = await servedStartPage(origin);
    for (const [next, expected] of cases) {
      const page = await context.newPage();
      const query = next === null ? '' : '?next=' + encodeURIComponent(next);
      await page.goto(START + '/index.html' + query);
      await page.waitForURL((url) => !url.href.startsWith(START));
      assert.equal(page.url(), expected, `next=${next}`);
      await page.close();
    }
    await context.close();
  });

  test('service down: retries every 5 s with one interval, then opens once it is back', async () => {
    const down = await startService();
    const origin = down.origin;
    await down.stop();
    const { page, context, probes } = await servedStartPage(origin, { clock: true });
    await page.goto(START + '/index.html');
    await eventually(async () => (await shownState(page)).offlineShown, { message: 'offline state' });
    assert.equal(probes.length, 1);
    for (let tick = 2; tick <= 3; tick++) {
      await page.clock.runFor(5000);
      await eventually(async () => probes.length === tick && !(await shownState(page)).retryDisabled, {
        message: `probe ${tick}`,
      });
    }
    const state = await shownState(page);
    // The network is up: it is the service that does not answer.
    assert.deepEqual(
      { ...state, hint: await page.evaluate(() => document.getElementById('hint').hidden) },
      {
        title: 'No se puede conectar con el servicio',
        offlineShown: true,
        loading: false,
        retryDisabled: false,
        said: 'No se puede conectar con el servicio. Quillora lo vuelve a intentar sola; ' +
          'en cuanto el servicio responda, la página se abre de nuevo.',
        hint: true,
      },
      'the logo stops pulsing and never starts again; no word of the Wi-Fi'
    );

    const back = await startService({ port: Number(new URL(origin).port) });
    try {
      await page.clock.runFor(5000);
      await page.waitForURL(origin + '/admin');
      assert.equal(probes.length, 4);
    } finally {
      await context.close();
      await back.stop();
    }
  });

  test('one attempt at a time: triggers during a hanging probe are dropped; it ends at 6000 ms', async () => {
    const { page, context, probes } = await servedStartPage(service.origin, { clock: true });
    await context.route('**/favicon.svg?ping=*', () => {}); // never answered
    await page.goto(START + '/index.html');
    await eventually(() => probes.length === 1, { message: 'first probe' });
    assert.equal((await shownState(page)).title, 'Abriendo Quillora…');

    await page.evaluate(() => {
      document.getElementById('retry').click();
      window.dispatchEvent(new Event('online'));
    });
    await page.clock.runFor(5999);
    assert.equal(probes.length, 1);
    assert.equal((await shownState(page)).offlineShown, false);

    await page.clock.runFor(1); // the abort
    await eventually(async () => (await shownState(page)).offlineShown, { message: 'offline state' });
    assert.equal((await shownState(page)).retryDisabled, false);

    // The next probe starts at the first tick (11 s) and hangs; the tick at
    // 16 s falls inside it and is dropped; the one at 21 s sends the third.
    await page.clock.runFor(5000);
    await eventually(() => probes.length === 2, { message: 'second probe' });
    assert.equal((await shownState(page)).retryDisabled, false, 'an automatic attempt leaves the button as it is');
    await page.evaluate(() => document.getElementById('retry').click());
    await page.clock.runFor(9999);
    assert.equal(probes.length, 2);
    await page.clock.runFor(1);
    await eventually(() => probes.length === 3, { message: 'third probe' });
    await context.close();
  });

  test('the focused button keeps the focus through automatic attempts; a click in one is dropped', async () => {
    const down = await startService();
    const origin = down.origin;
    await down.stop();
    const { page, context, probes } = await servedStartPage(origin, { clock: true });
    // The first probe fails at once; every later one hangs until its time limit.
    await context.route('**/favicon.svg?ping=*', (route) => (probes.length > 1 ? undefined : route.abort()));
    await page.goto(START + '/index.html');
    await eventually(async () => (await shownState(page)).offlineShown, { message: 'unreachable state' });
    await page.focus('#retry');
    await page.clock.runFor(5000); // an automatic attempt
    await eventually(() => probes.length === 2, { message: 'the automatic attempt' });
    const during = await page.evaluate(() => [document.activeElement.id, document.getElementById('retry').disabled]);
    assert.deepEqual([...during, (await shownState(page)).retryDisabled], ['retry', false, false]);
    await page.keyboard.press('Enter');
    await page.clock.runFor(1000);
    assert.equal(probes.length, 2, 'the click during the attempt started none');
    await page.clock.runFor(5000); // its time limit
    // The user's own click marks the button busy while its attempt runs.
    await page.keyboard.press('Enter');
    await eventually(() => probes.length === 3, { message: 'the attempt asked for' });
    assert.deepEqual([await page.evaluate(() => document.activeElement.id), (await shownState(page)).retryDisabled],
      ['retry', true]);
    await page.clock.runFor(6000);
    await eventually(async () => !(await shownState(page)).retryDisabled, { message: 'idle again' });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'retry');
    await context.close();
  });

  test('a user that asks for less motion sees the logo still', async () => {
    const { page, context } = await servedStartPage(service.origin);
    await context.route('**/favicon.svg?ping=*', () => {}); // stays loading
    for (const [motion, animation] of [['no-preference', 'pulse'], ['reduce', 'none']]) {
      await page.emulateMedia({ reducedMotion: motion });
      await page.goto(START + '/index.html');
      const name = await page.evaluate(() => getComputedStyle(document.querySelector('.logo')).animationName);
      assert.equal(name, animation, motion);
    }
    await context.close();
  });
});
