// The program's own pages and what the page script adds to the service's,
// checked by axe-core: no violation that axe rates "serious" or "critical".
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { ERROR_PAGE_KEY, eventually, openBrowserAndService, scriptedPage, serveUi, startService } from './helpers.mjs';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const LOCAL = 'http://localhost:9';

const { browser, service } = await openBrowserAndService();

// The violations rated serious or critical within `include` (CSS selectors;
// the whole document when empty), one line each.
async function seriousViolations(page, include = []) {
  await page.evaluate(AXE);
  const violations = await page.evaluate(async (parts) => {
    const context = parts.length ? { include: parts.map((selector) => [selector]) } : document;
    const result = await window.axe.run(context, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({
      id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')),
    }));
  }, include);
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

async function uiPage(document, origin, { offline = false } = {}) {
  // axe's script is added from outside: the pages' policy allows only their own.
  const context = await browser.newContext({ ignoreHTTPSErrors: true, bypassCSP: true });
  await context.grantPermissions(['local-network-access']);
  const page = await context.newPage();
  await serveUi(context, LOCAL, document, origin);
  if (offline) await context.setOffline(true);
  return { page, context };
}

describe('accessibility', () => {
  test('the start page, offline and with the service down', async () => {
    const down = await startService();
    await down.stop();
    for (const [label, options] of [['offline', { offline: true }], ['service down', {}]]) {
      const { page, context } = await uiPage('index.html', down.origin, options);
      await page.goto(LOCAL + '/index.html');
      await eventually(() => page.evaluate(() => !document.getElementById('offline').hidden), { message: label });
      assert.deepEqual(await seriousViolations(page), [], label);
      await context.close();
    }
  });

  test('the error page', async () => {
    const { page, context } = await uiPage('offline.html', service.origin);
    await page.goto(LOCAL + '/offline.html?u=' + encodeURIComponent(service.origin + '/admin') + '&k=' + ERROR_PAGE_KEY);
    await page.waitForLoadState('load');
    assert.deepEqual(await seriousViolations(page), []);
    await context.close();
  });

  test('a service page with the banner, a toast, the tip, the menu and the row buttons', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations?conversation=12');
    await page.evaluate(() => {
      window.__quilloraBanner(12, 'María López', 'Hola, ¿sigue abierta la vacante?');
      window.__quilloraToast('Descargando… informe.pdf', 0).id = 'test-toast';
    });
    await page.click('[data-testid="conversation-row-7"] .norva-inbox-contact', { button: 'right' });
    const ours = ['#qlr-banner', '#test-toast', '#qlr-tip', '#qlr-menu', '#qlr-live', '[data-qlr-row-pop]', '[data-qlr-popout]'];
    const present = await page.evaluate((selectors) => selectors.map((s) => document.querySelectorAll(s).length > 0), ours);
    assert.deepEqual(present, ours.map(() => true), 'everything is showing');
    assert.deepEqual(await seriousViolations(page, ours), []);
    await context.close();
  });
});
