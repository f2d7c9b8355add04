// The page script's bootstrap and notices: toast, connectivity notices,
// banner and the browser notification stand-in.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, openBrowserAndService, pageScript, pausedClock, scriptedPage, settle } from './helpers.mjs';

const FONT = "font:500 14px/1.4 system-ui,-apple-system,'Segoe UI',sans-serif;";
const OFFLINE_TEXT = 'Sin conexión a internet. Lo que hagas no se guardará hasta que vuelva.';

const { browser, service } = await openBrowserAndService();

// Texts of the toasts showing, in the order they were added.
function toastTexts(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('body > div')]
      .filter((el) => !el.id && el.style.position === 'fixed' && el.style.bottom === '24px')
      .map((el) => el.textContent)
  );
}

function fire(page, ...events) {
  return page.evaluate((names) => names.forEach((name) => window.dispatchEvent(new Event(name))), events);
}

// The inline style text as written, one declaration per entry.
function declarations(cssText) {
  return cssText.split(';').map((d) => d.trim()).filter(Boolean);
}

describe('page script bootstrap', () => {
  test('what each kind of page gets', async () => {
    const cases = [
      // [page, bridge, expected globals and notification permission]; only
      // the service's pages carry the mark that the script has run
      ['/admin/test-links', true, { toast: true, banner: true, poll: true, permission: 'granted', desktop: true }],
      ['/admin/test-links', false, { toast: true, banner: true, poll: true, permission: 'native', desktop: true }],
      // another host: the same server reached as 127.0.0.1
      ['https://127.0.0.1:PORT/admin/frame', true,
        { toast: true, banner: false, poll: false, permission: 'native', desktop: 'undefined' }],
      // the service host on another port: the script built for port 1 of localhost
      ['/admin/test-links', true,
        { toast: true, banner: false, poll: false, permission: 'native', desktop: 'undefined' }, 'https://localhost:1'],
    ];
    for (const [path, bridge, expected, configured = service.origin] of cases) {
      const { page, context } = await scriptedPage(browser, configured, { bridge });
      await page.goto(path.startsWith('https:') ? path.replace('PORT', service.port) : service.origin + path);
      const seen = await page.evaluate(async () => ({
        toast: typeof window.__quilloraToast === 'function',
        banner: typeof window.__quilloraBanner === 'function',
        poll: typeof window.__quilloraPoll === 'function',
        permission:
          Notification.name === 'Notification' && Notification.toString().includes('[native code]')
            ? 'native'
            : `${Notification.permission}`,
        desktop: '__quilloraDesktop' in window ? window.__quilloraDesktop : 'undefined',
      }));
      assert.deepEqual(seen, expected, `${path} bridge=${bridge}`);
      await context.close();
    }
  });

  test('the notification stand-in grants and shows nothing', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/test-links');
    const result = await page.evaluate(async () => {
      const descriptor = Object.getOwnPropertyDescriptor(window, 'Notification');
      const shown = new Notification('Hola', { body: 'x' });
      return {
        permission: Notification.permission,
        requested: await Notification.requestPermission(),
        constructed: shown instanceof Notification,
        configurable: descriptor.configurable,
        writable: descriptor.writable,
      };
    });
    assert.deepEqual(result, {
      permission: 'granted', requested: 'granted', constructed: true, configurable: true, writable: true,
    });
    await context.close();
  });

  test('running the script a second time changes nothing', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations');
    await page.evaluate(() => (window.__first = [window.__quilloraToast, window.__quilloraBanner, window.__quilloraPoll]));
    await page.evaluate(`window.__qlrWin = "main";\n` + pageScript(service.origin));
    const same = await page.evaluate(() =>
      window.__first.every((fn, i) => fn === [window.__quilloraToast, window.__quilloraBanner, window.__quilloraPoll][i])
    );
    assert.ok(same, 'the globals are the first run\'s');
    await fire(page, 'offline', 'online');
    assert.deepEqual(await toastTexts(page), ['Conexión recuperada'], 'one set of listeners');
    const buttons = await page.evaluate(() =>
      [...document.querySelectorAll('.norva-inbox-row')].map((row) => row.querySelectorAll('[data-qlr-row-pop]').length)
    );
    assert.ok(buttons.length > 0 && buttons.every((n) => n === 1), `row buttons ${buttons}`);
    await context.close();
  });

  test('a failed or missing bridge never surfaces', async () => {
    for (const bridge of ['reject', false]) {
      const { page, context } = await scriptedPage(browser, service.origin, { bridge });
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
      await page.goto(service.origin + '/admin/test-links');
      await page.evaluate(() => window.__quilloraBanner(12, 'María', 'Hola'));
      await page.click('#qlr-banner button >> text=Abrir conversación');
      await page.evaluate(() => window.__quilloraPoll());
      await settle(page);
      assert.deepEqual(errors, [], `bridge=${bridge}`);
      await context.close();
    }
  });
});

describe('toast', () => {
  test('shows plain text at the bottom centre and goes after its time, or stays with 0', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await pausedClock(page);
    await page.goto(service.origin + '/admin/test-links');
    const style = await page.evaluate(() => {
      const toast = window.__quilloraToast('<b>Descargado</b> informe.pdf', 1000);
      window.__quilloraToast('Descargando…', 0);
      window.__quilloraToast('Sin tiempo');
      return [toast.style.cssText, toast.parentNode === document.body, toast.children.length];
    });
    assert.deepEqual(style.slice(1), [true, 0]);
    const expected = declarations(
      'position:fixed;left:50%;bottom:24px;transform:translateX(-50%);z-index:2147483647;' +
        'background:#2B1D3A;color:#fff;padding:10px 16px;border-radius:10px;' +
        'box-shadow:0 8px 24px rgba(0,0,0,.18);max-width:80vw;pointer-events:none;' + FONT
    );
    const written = declarations(style[0]);
    assert.deepEqual(written.map((d) => d.split(':')[0]), expected.map((d) => d.split(':')[0]));
    assert.deepEqual(await toastTexts(page), ['<b>Descargado</b> informe.pdf', 'Descargando…', 'Sin tiempo']);
    await page.clock.runFor(999);
    assert.equal((await toastTexts(page)).length, 3);
    await page.clock.runFor(1);
    assert.deepEqual(await toastTexts(page), ['Descargando…', 'Sin tiempo']);
    await page.clock.runFor(600000);
    assert.deepEqual(await toastTexts(page), ['Descargando…', 'Sin tiempo']);
    await context.close();
  });
});

// What the live region says: [polite, urgent].
function said(page) {
  return page.evaluate(() => {
    const region = document.getElementById('qlr-live');
    return [region.querySelector('[role="status"]').textContent, region.querySelector('[role="alert"]').textContent];
  });
}

describe('live region', () => {
  test('one hidden region says each toast, the offline notice urgently, and the banner', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/test-links');
    const region = await page.evaluate(() => {
      const r = document.getElementById('qlr-live');
      const box = r.getBoundingClientRect();
      return [document.querySelectorAll('#qlr-live').length, box.width <= 1 && box.height <= 1, r.parentNode === document.body];
    });
    assert.deepEqual(region, [1, true, true]);
    const steps = [
      // [what happens, said afterwards]
      [() => page.evaluate(() => window.__quilloraToast('Descargando… informe.pdf', 0)), ['Descargando… informe.pdf', '']],
      [() => fire(page, 'offline'), ['', OFFLINE_TEXT]],
      [() => fire(page, 'online'), ['Conexión recuperada', '']],
      [() => page.evaluate(() => window.__quilloraBanner(12, 'María López', 'Hola')), ['Nuevo mensaje de María López. Hola', '']],
      [() => page.evaluate(() => window.__quilloraBanner(0, '2 conversaciones más', 'Tienen respuestas nuevas')),
        ['2 conversaciones más. Tienen respuestas nuevas', '']],
      [() => page.evaluate(() => window.__quilloraBanner(4, 'Jorge', '')), ['Nuevo mensaje de Jorge', '']],
      // a page that replaces its body gets the region back
      [() => page.evaluate(() => {
        document.body.replaceWith(document.createElement('body'));
        window.__quilloraToast('Listo: informe.pdf', 0);
      }), ['Listo: informe.pdf', '']],
    ];
    for (const [step, expected] of steps) {
      await step();
      assert.deepEqual(await said(page), expected, expected.join());
    }
    const toastsHidden = await page.evaluate(() =>
      [...document.querySelectorAll('body > div:not([id])')].every((t) => t.getAttribute('aria-hidden') === 'true'));
    assert.equal(toastsHidden, true, 'the toasts themselves are not read a second time');
    await context.close();
  });
});

describe('connectivity notices', () => {
  test('offline and online events, on service pages and elsewhere', async () => {
    const cases = [
      // [events, toasts showing afterwards]
      [['offline'], [OFFLINE_TEXT]],
      [['offline', 'offline'], [OFFLINE_TEXT]],
      [['online'], ['Conexión recuperada']],
      [['offline', 'online'], ['Conexión recuperada']],
      [['offline', 'online', 'offline'], ['Conexión recuperada', OFFLINE_TEXT]],
    ];
    const pages = [service.origin + '/admin/test-links', `https://127.0.0.1:${service.port}/admin/frame`];
    for (const url of pages) {
      const { page, context } = await scriptedPage(browser, service.origin);
      await pausedClock(page);
      for (const [events, expected] of cases) {
        await page.goto(url);
        await fire(page, ...events);
        assert.deepEqual(await toastTexts(page), expected, `${url} ${events}`);
        await page.clock.runFor(2500);
        assert.deepEqual(await toastTexts(page), expected.filter((t) => t === OFFLINE_TEXT), `${events} later`);
      }
      await context.close();
    }
  });

  test('the real network going away and coming back', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/test-links');
    await context.setOffline(true);
    await eventually(async () => (await toastTexts(page)).join() === OFFLINE_TEXT, { message: 'offline notice' });
    await context.setOffline(false);
    await eventually(async () => (await toastTexts(page)).join() === 'Conexión recuperada', { message: 'online' });
    await context.close();
  });
});

describe('banner', () => {
  async function bannerPage() {
    const opened = await scriptedPage(browser, service.origin);
    await pausedClock(opened.page);
    await opened.page.goto(service.origin + '/admin/test-links');
    return opened;
  }

  function shownBanners(page) {
    return page.evaluate(() =>
      [...document.querySelectorAll('#qlr-banner')].map((card) => ({
        parts: [...card.children].map((el) => [el.tagName, el.textContent]),
        markup: card.querySelectorAll('b, img, script').length,
      }))
    );
  }

  test('shows the card with its parts as plain text', async () => {
    const { page, context } = await bannerPage();
    const cases = [
      [[12, 'María López', 'Hola, ¿sigue abierta?'], 'María López', 'Hola, ¿sigue abierta?'],
      [[7, '<img src=x onerror="window.__hacked=1">', '<b>negrita</b>'], '<img src=x onerror="window.__hacked=1">', '<b>negrita</b>'],
      [[4, 'Jorge', ''], 'Jorge', ''],
      [[4, 'Jorge'], 'Jorge', ''],
    ];
    for (const [args, name, text] of cases) {
      await page.evaluate((a) => window.__quilloraBanner(...a), args);
      assert.deepEqual(await shownBanners(page), [{
        parts: [
          ['DIV', 'Nuevo mensaje de ' + name],
          ['DIV', text],
          ['DIV', 'Abrir conversación'],
          ['BUTTON', '×'],
        ],
        markup: 0,
      }], JSON.stringify(args));
    }
    assert.equal(await page.evaluate(() => window.__hacked), undefined);
    const look = await page.evaluate(() => {
      const card = document.getElementById('qlr-banner');
      const close = card.lastElementChild;
      return {
        card: card.style.cssText,
        close: close.getAttribute('aria-label'),
        lines: getComputedStyle(card.children[1]).webkitLineClamp,
        z: getComputedStyle(card).zIndex,
        parent: card.parentNode === document.body,
      };
    });
    assert.deepEqual({ ...look, card: undefined }, {
      card: undefined, close: 'Cerrar', lines: '2', z: '2147483647', parent: true,
    });
    assert.ok(look.card.endsWith("font: 500 14px / 1.4 system-ui, -apple-system, \"Segoe UI\", sans-serif;"), look.card);
    await context.close();
  });

  test('open button sends open_conversation and closes; close button only closes', async () => {
    const cases = [
      // [banner arguments, button, command expected]
      [[12, 'María López', 'Hola'], 'Abrir conversación', { id: 12, title: 'María López' }],
      [['12', 'María López', 'Hola'], 'Abrir conversación', { id: 12, title: 'María López' }],
      [[0, '2 conversaciones más', 'Tienen respuestas nuevas'], 'Abrir conversación', { id: 0, title: '2 conversaciones más' }],
      [[9, '', 'Hola'], 'Abrir conversación', { id: 9, title: null }],
      [[12, 'María López', 'Hola'], '×', null],
    ];
    const { page, context, commands } = await bannerPage();
    for (const [args, button, expected] of cases) {
      commands.length = 0;
      await page.reload();
      await page.evaluate((a) => window.__quilloraBanner(...a), args);
      await page.click(`#qlr-banner button:text-is("${button}")`);
      assert.deepEqual(await shownBanners(page), []);
      if (expected) {
        await eventually(() => commands.length === 1, { message: 'command' });
        assert.deepEqual(commands, [{ name: 'open_conversation', args: expected }]);
      } else {
        await settle(page);
        assert.deepEqual(commands, []);
      }
    }
    await context.close();
  });

  test('the summary of several conversations is its own headline', async () => {
    const { page, context } = await bannerPage();
    await page.evaluate(() => window.__quilloraBanner(0, '1 conversación más', 'Tiene una respuesta nueva'));
    assert.deepEqual((await shownBanners(page))[0].parts.slice(0, 2),
      [['DIV', '1 conversación más'], ['DIV', 'Tiene una respuesta nueva']]);
    await context.close();
  });

  test('comes first in the tab order; Escape closes it and the focus goes back where it was', async () => {
    const { page, context } = await bannerPage();
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
    await page.evaluate(() => window.__quilloraBanner(12, 'María López', 'Hola'));
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'Abrir conversación');
    await page.keyboard.press('Escape');
    assert.deepEqual(await shownBanners(page), []);

    // From the page's first link: Shift+Tab into the card (its close button,
    // the card's last), then Escape, a replacing banner, or a click.
    const cases = [
      ['Escape', () => page.keyboard.press('Escape')],
      ['replaced', () => page.evaluate(() => window.__quilloraBanner(13, 'Jorge', 'Otra'))],
      ['closed', () => page.keyboard.press('Enter')],
    ];
    for (const [label, end] of cases) {
      await page.evaluate(() => document.querySelector('a[href]').focus());
      const first = await focused();
      await page.evaluate(() => window.__quilloraBanner(12, 'María López', 'Hola'));
      await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Cerrar', label);
      await end();
      assert.equal(await focused(), first, label);
    }
    await context.close();
  });

  test('its 15 s stop while the pointer or the focus is on it, and go on from there', async () => {
    const { page, context } = await bannerPage();
    const shown = async () => (await shownBanners(page)).length;
    await page.evaluate(() => window.__quilloraBanner(12, 'María López', 'Hola'));
    await page.clock.runFor(10000);
    await page.hover('#qlr-banner');
    await page.clock.runFor(60000);
    assert.equal(await shown(), 1, 'held by the pointer');
    await page.evaluate(() => document.querySelector('#qlr-banner button').focus());
    await page.mouse.move(1, 700);
    await page.clock.runFor(60000);
    assert.equal(await shown(), 1, 'held by the focus');
    await page.evaluate(() => document.getElementById('conv-link').focus());
    await page.clock.runFor(4999);
    assert.equal(await shown(), 1, 'the 5 s that were left');
    await page.clock.runFor(1);
    assert.equal(await shown(), 0);
    await context.close();
  });

  test('a second banner replaces the first at once and stays its full 15 s', async () => {
    const { page, context } = await bannerPage();
    await page.evaluate(() => window.__quilloraBanner(1, 'Primera', 'uno'));
    await page.clock.runFor(10000);
    await page.evaluate(() => window.__quilloraBanner(2, 'Segunda', 'dos'));
    const names = async () => (await shownBanners(page)).map((b) => b.parts[0][1]);
    assert.deepEqual(await names(), ['Nuevo mensaje de Segunda']);
    await page.clock.runFor(5000); // the first one's timer
    assert.deepEqual(await names(), ['Nuevo mensaje de Segunda']);
    await page.clock.runFor(9999);
    assert.deepEqual(await names(), ['Nuevo mensaje de Segunda']);
    await page.clock.runFor(1);
    assert.deepEqual(await names(), []);
    await context.close();
  });
});
