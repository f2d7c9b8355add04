// The error page of a service page that cannot be reached, in Chromium:
// served like the shell's asset server does (the origin written in, a style
// nonce and the content security policy), against the test service.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ERROR_PAGE_KEY, eventually, openBrowserAndService, serveUi } from './helpers.mjs';

// A local origin, as the shell's asset origin is.
const LOCAL = 'http://localhost:9';

const { browser, service } = await openBrowserAndService();

async function servedErrorPage(origin) {
  const context = await browser.newContext({ ignoreHTTPSErrors: true });
  const page = await context.newPage();
  await serveUi(context, LOCAL, 'offline.html', origin);
  const violations = [];
  page.on('console', (message) => {
    if (/Content Security Policy/.test(message.text())) violations.push(message.text());
  });
  return { page, context, violations };
}

const shown = (page) =>
  page.evaluate(() => ({
    title: document.querySelector('h1').textContent,
    line: document.querySelector('p').textContent,
    button: document.getElementById('retry').textContent,
    buttonShown: !document.getElementById('retry').hidden,
    logo: document.querySelector('img.logo').naturalWidth > 0,
  }));

describe('error page', () => {
  test('shows its Spanish texts and its button puts the failed page in its place', async () => {
    const { page, context, violations } = await servedErrorPage(service.origin);
    const failed = service.origin + '/admin/conversations?conversation=12';
    await page.goto(LOCAL + '/index.html');  // the page before the failure
    await page.goto(LOCAL + '/offline.html?u=' + encodeURIComponent(failed) + '&k=' + ERROR_PAGE_KEY);
    await page.waitForLoadState('load');
    assert.deepEqual(await shown(page), {
      title: 'No se puede conectar con el servicio',
      line: 'Quillora lo vuelve a intentar sola; en cuanto el servicio responda, la página se abre de nuevo.',
      button: 'Reintentar',
      buttonShown: true,
      logo: true,
    });
    const said = () => page.evaluate(() => document.querySelector('[role="status"]').textContent);
    await eventually(async () => (await said()) !== '', { message: 'the state said' });
    assert.equal(await said(), 'No se puede conectar con el servicio. ' +
      'Quillora lo vuelve a intentar sola; en cuanto el servicio responda, la página se abre de nuevo.');
    await page.click('#retry');
    await page.waitForURL(failed);
    await page.goBack();
    assert.equal(page.url(), LOCAL + '/index.html', 'the error page left no history entry');
    assert.deepEqual(violations, []);
    await context.close();
  });

  test('offers no retry of an address that is not the service', async () => {
    const { page, context } = await servedErrorPage(service.origin);
    const key = '&k=' + ERROR_PAGE_KEY;
    for (const query of ['?u=' + encodeURIComponent('https://evil.example/admin') + key,
      '?u=' + encodeURIComponent(service.origin) + key, '']) {
      await page.goto(LOCAL + '/offline.html' + query);
      await page.waitForLoadState('load');
      assert.equal((await shown(page)).buttonShown, false, query);
    }
    await context.close();
  });

  test('offers no retry from an address that lacks the run\'s key', async () => {
    const { page, context } = await servedErrorPage(service.origin);
    const failed = '?u=' + encodeURIComponent(service.origin + '/files/informe.pdf');
    for (const key of ['', '&k=', '&k=1-2', '&k=' + ERROR_PAGE_KEY + '&k=1-2', '&k=' + ERROR_PAGE_KEY + '&u=x']) {
      await page.goto(LOCAL + '/offline.html' + failed + key);
      await page.waitForLoadState('load');
      assert.equal((await shown(page)).buttonShown, false, key);
    }
    await context.close();
  });
});
