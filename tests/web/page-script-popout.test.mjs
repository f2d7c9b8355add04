// Opening conversations in their own windows: modified clicks, the context
// menu, the row and thread buttons and the one-time tip.
import { beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, openBrowserAndService, pausedClock, scriptedPage, settle } from './helpers.mjs';

const { browser, service } = await openBrowserAndService();
beforeEach(() => service.control('reset', {}));

const row = (id) => `[data-testid="conversation-row-${id}"]`;

// Waits for the one command expected, or makes sure none came.
async function expectCommands(page, commands, expected, label) {
  if (expected.length) await eventually(() => commands.length >= expected.length, { message: label });
  else await settle(page);
  assert.deepEqual(commands, expected, label);
}

function popButtonsPerRow(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.norva-inbox-row')].map((r) => [
      r.dataset.id,
      r.querySelectorAll('[data-qlr-row-pop]').length,
      r.lastElementChild.getAttribute('data-qlr-row-pop'), // the last child, named after its row
    ])
  );
}

describe('modified clicks', () => {
  test('Ctrl-, Cmd- and middle clicks on a conversation open it; other clicks stay the page\'s', async () => {
    const inbox = '/admin/conversations';
    const links = '/admin/test-links';
    const cases = [
      // [page, target, click options, command arguments or null]
      [inbox, `${row(12)} .norva-inbox-contact`, { modifiers: ['Control'] }, { id: 12, title: 'María López' }],
      [inbox, `${row(7)} .norva-inbox-message`, { modifiers: ['Meta'] }, { id: 7, title: 'Jorge Pérez' }],
      [inbox, `${row(31)} .norva-inbox-time`, { button: 'middle' }, { id: 31, title: 'Lucía Fernández' }],
      [inbox, `${row(4)} [data-qlr-row-pop]`, { modifiers: ['Control'] }, { id: 4, title: 'Andrés Gómez' }],
      [inbox, `${row(12)} .norva-inbox-contact`, { modifiers: ['Shift'] }, null],
      [links, '#conv-link', { modifiers: ['Control'] }, { id: 12, title: null }],
      [links, '#conv-link-query', { button: 'middle' }, { id: 12, title: null }],
      [links, '#conv-link-extra', { modifiers: ['Control'] }, null],
      [links, '#blank-conv-slash', { button: 'middle' }, null],
      [links, '#plain', { modifiers: ['Control'] }, null],
    ];
    const { page, context, commands } = await scriptedPage(browser, service.origin);
    for (const [path, target, options, expected] of cases) {
      commands.length = 0;
      await page.goto(service.origin + path);
      await page.click(target, options);
      const label = `${target} ${JSON.stringify(options)}`;
      await expectCommands(page, commands, expected ? [{ name: 'open_conversation', args: expected }] : [], label);
      if (expected) assert.equal(page.url(), service.origin + path, `${label}: the page's own click did not run`);
    }
    await context.close();
  });

  test('a plain click on a row behaves as in a browser', async () => {
    const { page, context, commands } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations');
    await page.click(`${row(7)} .norva-inbox-contact`);
    await page.waitForURL(service.origin + '/admin/conversations?conversation=7');
    await expectCommands(page, commands, [], 'plain click');
    await context.close();
  });
});

describe('context menu', () => {
  function menu(page) {
    return page.evaluate(() => {
      const m = document.getElementById('qlr-menu');
      return m && { left: m.style.left, top: m.style.top, text: m.textContent, count: document.querySelectorAll('#qlr-menu').length };
    });
  }

  test('opens at the pointer on a conversation and its item opens it', async () => {
    const { page, context, commands } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations');
    const box = await page.locator(`${row(7)} .norva-inbox-contact`).boundingBox();
    const [x, y] = [Math.round(box.x + 5), Math.round(box.y + 5)];
    await page.mouse.click(x, y, { button: 'right' });
    assert.deepEqual(await menu(page), { left: `${x}px`, top: `${y}px`, text: 'Abrir en ventana aparte', count: 1 });
    await page.click('#qlr-menu button');
    assert.equal(await menu(page), null);
    await expectCommands(page, commands, [{ name: 'open_conversation', args: { id: 7, title: 'Jorge Pérez' } }], 'menu item');
    assert.equal(page.url(), service.origin + '/admin/conversations');
    await context.close();
  });

  test('from the keyboard: a menu with its item focused; Escape gives the focus back', async () => {
    const { page, context, commands } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations');
    await page.focus(`${row(7)} [data-qlr-row-pop]`);
    await page.keyboard.press('Shift+F10');
    const opened = await page.evaluate(() => {
      const m = document.getElementById('qlr-menu');
      const item = m.querySelector('[role="menuitem"]');
      return [m.getAttribute('role'), m.getAttribute('aria-label'), document.activeElement === item, item.textContent];
    });
    assert.deepEqual(opened, ['menu', 'Jorge Pérez', true, 'Abrir en ventana aparte']);
    await page.keyboard.press('Escape');
    assert.equal(await menu(page), null);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-qlr-row-pop')), '7');
    await page.keyboard.press('Shift+F10');
    await page.keyboard.press('Enter');
    assert.equal(await menu(page), null);
    await expectCommands(page, commands, [{ name: 'open_conversation', args: { id: 7, title: 'Jorge Pérez' } }], 'item');
    await page.keyboard.press('Shift+F10');
    await page.keyboard.press('Tab'); // leaving the menu closes it
    await eventually(async () => (await menu(page)) === null, { message: 'closed by Tab' });
    await context.close();
  });

  test('stays inside the window at the right and bottom edges', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/test-links');
    const cases = [
      // [pointer x, y, expected left, top], viewport 1280 x 720
      [1200, 100, '1050px', '100px'],
      [100, 700, '100px', '660px'],
      [1279, 719, '1050px', '660px'],
      [0, 0, '0px', '0px'],
    ];
    for (const [x, y, left, top] of cases) {
      await page.evaluate(([cx, cy]) => {
        document.getElementById('conv-link').dispatchEvent(
          new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: cx, clientY: cy })
        );
      }, [x, y]);
      const placed = await menu(page);
      assert.deepEqual([placed.left, placed.top, placed.count], [left, top, 1], `${x},${y}`);
    }
    await context.close();
  });

  test('closes on clicks that open a conversation: a row button, a Ctrl-click, a middle click', async () => {
    const cases = [
      // [the click, the command it sends]
      [`${row(31)} [data-qlr-row-pop]`, {}, { id: 31, title: 'Lucía Fernández' }],
      [`${row(4)} .norva-inbox-contact`, { modifiers: ['Control'] }, { id: 4, title: 'Andrés Gómez' }],
      [`${row(12)} .norva-inbox-contact`, { button: 'middle' }, { id: 12, title: 'María López' }],
    ];
    const { page, context, commands } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations');
    for (const [target, options, expected] of cases) {
      commands.length = 0;
      await page.click(`${row(7)} .norva-inbox-contact`, { button: 'right' });
      assert.ok(await menu(page), target);
      await page.click(target, options);
      assert.equal(await menu(page), null, target);
      await expectCommands(page, commands, [{ name: 'open_conversation', args: expected }], target);
    }
    await context.close();
  });

  test('closes on a right click elsewhere, a click, Escape and blur', async () => {
    const { page, context, commands } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/test-links');
    const closers = [
      ['right click outside a conversation', () => page.click('h1', { button: 'right' })],
      ['click', () => page.click('h1')],
      ['Escape', () => page.keyboard.press('Escape')],
      ['blur', () => page.evaluate(() => window.dispatchEvent(new Event('blur')))],
    ];
    for (const [label, close] of closers) {
      await page.click('#conv-link', { button: 'right' });
      assert.ok(await menu(page), label);
      await close();
      assert.equal(await menu(page), null, label);
    }
    await expectCommands(page, commands, [], 'nothing opened');
    await context.close();
  });
});

describe('row buttons', () => {
  test('every row has exactly one, also after the service re-renders the list', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await pausedClock(page);
    await page.goto(service.origin + '/admin/conversations');
    const expected = [['12', 1, '12'], ['7', 1, '7'], ['31', 1, '31'], ['4', 1, '4'], ['58', 1, '58']];
    assert.deepEqual(await popButtonsPerRow(page), expected);

    await page.evaluate(() => (document.querySelector('[data-qlr-row-pop]').dataset.marker = 'old'));
    await service.control('message', { id: 58, text: 'Otra pregunta', time: '11:30' });
    await page.clock.runFor(3000); // the service's re-rendering
    await eventually(() => page.evaluate(() => !document.querySelector('[data-marker]')), { message: 're-render' });
    await eventually(async () => (await popButtonsPerRow(page))[0][0] === '58', { message: 'new order' });
    assert.deepEqual(await popButtonsPerRow(page), [['58', 1, '58'], ...expected.slice(0, 4)]);

    const button = await page.evaluate(() => {
      const b = document.querySelector('[data-testid="conversation-row-12"] [data-qlr-row-pop]');
      return {
        tag: b.tagName, role: b.getAttribute('role'), tabIndex: b.tabIndex,
        title: b.title, label: b.getAttribute('aria-label'),
        icon: (() => {
          const look = getComputedStyle(b);
          const image = decodeURIComponent(look.backgroundImage);
          return [look.backgroundSize, (image.match(/<path d='[^']+'/g) || []).length, image.includes("stroke='#766D7D'")];
        })(),
        inlineStyle: b.style.cssText,
        look: (() => {
          const look = getComputedStyle(b);
          return [look.display, look.width, look.height, look.borderRadius, look.color, look.cursor];
        })(),
      };
    });
    assert.deepEqual(button, {
      tag: 'SPAN', role: 'button', tabIndex: 0, title: 'Abrir en ventana aparte',
      label: 'Abrir en ventana aparte: María López', icon: ['18px 18px', 2, true],
      inlineStyle: '', // the look comes from one shared sheet (a flex item: blockified)
      look: ['flex', '30px', '30px', '8px', 'rgb(118, 109, 125)', 'pointer'],
    });
    await context.close();
  });

  test('the pointer over a button, or the keyboard on it, tints it; leaving restores it', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations');
    const look = () => page.evaluate(() => {
      const b = document.querySelector('[data-testid="conversation-row-7"] [data-qlr-row-pop]');
      const style = getComputedStyle(b);
      return [style.backgroundColor, style.color, decodeURIComponent(style.backgroundImage).match(/stroke='([^']+)'/)[1],
        style.outlineStyle];
    });
    const tinted = ['rgb(251, 244, 236)', 'rgb(203, 75, 66)', '#CB4B42'];
    const plain = ['rgba(0, 0, 0, 0)', 'rgb(118, 109, 125)', '#766D7D', 'none'];
    await page.hover(`${row(7)} [data-qlr-row-pop]`);
    assert.deepEqual(await look(), [...tinted, 'none']);
    await page.mouse.move(1, 1);
    assert.deepEqual(await look(), plain);
    // Tab from the button before it: the keyboard's focus shows.
    await page.focus(`${row(12)} [data-qlr-row-pop]`);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab'); // the next row's star, then its button
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-qlr-row-pop')), '7');
    assert.deepEqual(await look(), [...tinted, 'solid']);
    await page.keyboard.press('Shift+Tab');
    assert.deepEqual(await look(), plain);
    await context.close();
  });

  test('the focused button is focused again when the service re-renders its row', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await pausedClock(page);
    await page.goto(service.origin + '/admin/conversations');
    await page.focus(`${row(31)} [data-qlr-row-pop]`);
    await page.evaluate(() => (document.activeElement.dataset.marker = 'old'));
    await service.control('message', { id: 58, text: 'Otra pregunta', time: '11:30' });
    await page.clock.runFor(3000); // the service's re-rendering
    await eventually(() => page.evaluate(() => !document.querySelector('[data-marker]')), { message: 're-render' });
    const focused = await page.evaluate(() => [
      document.activeElement.getAttribute('data-qlr-row-pop'), document.activeElement.getAttribute('aria-label'),
    ]);
    assert.deepEqual(focused, ['31', 'Abrir en ventana aparte: Lucía Fernández']);

    // Focus the user moved elsewhere stays there.
    await page.evaluate(() => document.activeElement.blur());
    await service.control('message', { id: 7, text: 'Y otra', time: '11:40' });
    await page.clock.runFor(3000);
    await eventually(async () => (await popButtonsPerRow(page))[0][0] === '7', { message: 'second re-render' });
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    await context.close();
  });

  test('open what the row shows at the click: rows reused, copied, or under a new body', async () => {
    const cases = [
      // [what the page does, the button clicked, command arguments]
      ['reuses row 12 for another conversation', () => {
        const r = document.querySelector('[data-testid="conversation-row-12"]');
        r.setAttribute('data-testid', 'conversation-row-99');
        r.querySelector('.norva-inbox-contact').textContent = 'Nora Vidal';
      }, '[data-testid="conversation-row-99"]', { id: 99, title: 'Nora Vidal' }],
      ['copies row 7, button and all', () => {
        const copy = document.querySelector('[data-testid="conversation-row-7"]').cloneNode(true);
        copy.setAttribute('data-testid', 'conversation-row-77');
        copy.querySelector('.norva-inbox-contact').textContent = 'Copia';
        document.getElementById('inbox-list').append(copy);
      }, '[data-testid="conversation-row-77"]', { id: 77, title: 'Copia' }],
      ['replaces the body', () => {
        const body = document.createElement('body');
        body.innerHTML = '<div class="norva-inbox-row" data-testid="conversation-row-5">' +
          '<span class="norva-inbox-contact">Eva</span></div>';
        document.body.replaceWith(body);
      }, '[data-testid="conversation-row-5"]', { id: 5, title: 'Eva' }],
    ];
    for (const [label, change, target, expected] of cases) {
      const { page, context, commands } = await scriptedPage(browser, service.origin);
      await page.route('**/admin/api/inbox*', (route) => route.abort()); // no re-rendering meanwhile
      await page.goto(service.origin + '/admin/conversations');
      await page.evaluate(change);
      const named = `${target} [data-qlr-row-pop="${expected.id}"]`; // renamed with its row
      await eventually(() => page.locator(named).count(), { message: label });
      assert.equal(await page.locator(`${target} [data-qlr-row-pop]`).count(), 1, label);
      await page.click(`${target} [data-qlr-row-pop]`);
      await expectCommands(page, commands, [{ name: 'open_conversation', args: expected }], label);
      assert.equal(page.url(), service.origin + '/admin/conversations', `${label}: the row's own click did not run`);
      await context.close();
    }
  });

  test('click, Enter and space open the row without the row\'s own click', async () => {
    const { page, context, commands } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations');
    const button = `${row(31)} [data-qlr-row-pop]`;
    const expected = { name: 'open_conversation', args: { id: 31, title: 'Lucía Fernández' } };
    await page.click(button);
    await page.focus(button);
    await page.keyboard.press('Enter');
    const spaceDefault = await page.evaluate((selector) => {
      const event = new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true });
      document.querySelector(selector).dispatchEvent(event);
      return event.defaultPrevented;
    }, button);
    assert.equal(spaceDefault, true, 'no scrolling on space');
    await expectCommands(page, commands, [expected, expected, expected], 'three activations');
    assert.equal(page.url(), service.origin + '/admin/conversations');
    await context.close();
  });
});

describe('thread button', () => {
  test('beside "Cerrar chat" in the main window only, for a numeric open conversation', async () => {
    const cases = [
      // [window kind, query, thread buttons expected]
      ['main', '?conversation=12', [['12', 'norva-btn norva-btn-ghost', 'Abrir en ventana']]],
      ['main', '?conversation=12abc', []],
      ['main', '', []],
      ['conversation', '?conversation=12', []],
    ];
    for (const [win, query, expected] of cases) {
      const { page, context } = await scriptedPage(browser, service.origin, { win });
      await page.goto(service.origin + '/admin/conversations' + query);
      const found = await page.evaluate(() =>
        [...document.querySelectorAll('[data-qlr-popout]')].map((b) => [
          b.dataset.qlrPopout, b.className, b.textContent,
          b.previousElementSibling?.textContent, b.title, b.getAttribute('role'), b.tabIndex,
        ])
      );
      assert.deepEqual(found, expected.map((e) => [
        ...e, 'Cerrar chat', 'Abrir esta conversación en una ventana aparte', 'button', 0,
      ]), `${win} ${query}`);
      await context.close();
    }
  });

  test('opens the conversation of the address at the moment of the click', async () => {
    const { page, context, commands } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations?conversation=12');
    await page.click('[data-qlr-popout]');
    // The service changes its address without reloading.
    await page.evaluate(() => history.replaceState(null, '', '/admin/conversations?conversation=7'));
    await page.focus('[data-qlr-popout]');
    await page.keyboard.press('Enter');
    await page.evaluate(() => history.replaceState(null, '', '/admin/conversations'));
    await page.keyboard.press(' ');
    await expectCommands(page, commands, [
      { name: 'open_conversation', args: { id: 12, title: 'María López' } },
      { name: 'open_conversation', args: { id: 7, title: 'María López' } },
      { name: 'open_conversation', args: { id: 12, title: 'María López' } },
    ], 'three activations');
    await context.close();
  });
});

describe('tip', () => {
  function tip(page) {
    return page.evaluate(() => {
      const card = document.getElementById('qlr-tip');
      return card && [...card.children].map((el) => el.textContent);
    });
  }

  test('shows in the main window on a page with conversations until acknowledged', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/test-links');
    assert.equal(await tip(page), null, 'no conversation rows');
    await page.goto(service.origin + '/admin/conversations');
    const expected = [
      'Nuevo: cada conversación en su propia ventana',
      'Usa el botón  de cada conversación, o haz clic derecho sobre ella. ' +
        'Te avisaremos con una notificación cuando alguien te escriba.',
      'Entendido',
    ];
    assert.deepEqual(await tip(page), expected);
    await page.reload();
    assert.deepEqual(await tip(page), expected, 'shown again until acknowledged');
    await page.click('#qlr-tip button');
    assert.equal(await tip(page), null);
    assert.equal(await page.evaluate(() => localStorage.getItem('quillora-desktop:tip-ventanas')), '1');
    await page.reload();
    assert.equal(await tip(page), null, 'never again');
    await context.close();
  });

  test('is a named region early in the tab order; its icon is said in words; Escape acknowledges it', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/conversations');
    await page.keyboard.press('Tab');
    const seen = await page.evaluate(() => {
      const card = document.getElementById('qlr-tip');
      const icon = card.querySelector('[role="img"]');
      return {
        role: card.getAttribute('role'),
        name: document.getElementById(card.getAttribute('aria-labelledby')).textContent,
        icon: [icon.getAttribute('aria-label'), icon.querySelector('svg').getAttribute('aria-hidden')],
        focused: document.activeElement.textContent,
      };
    });
    assert.deepEqual(seen, {
      role: 'region',
      name: 'Nuevo: cada conversación en su propia ventana',
      icon: ['«Abrir en ventana aparte»', 'true'],
      focused: 'Entendido',
    });
    await page.keyboard.press('Escape');
    assert.equal(await tip(page), null);
    assert.equal(await page.evaluate(() => localStorage.getItem('quillora-desktop:tip-ventanas')), '1');
    await context.close();
  });

  test('never shows in a conversation window, where the other ways still open conversations', async () => {
    const { page, context, commands } = await scriptedPage(browser, service.origin, { win: 'conversation' });
    await page.goto(service.origin + '/admin/conversations?conversation=12');
    assert.equal(await tip(page), null);
    await page.click(`${row(7)} .norva-inbox-contact`, { modifiers: ['Control'] });
    await page.click(`${row(31)} .norva-inbox-contact`, { button: 'right' });
    await page.click('#qlr-menu button');
    await page.click(`${row(4)} [data-qlr-row-pop]`);
    const open = (id, title) => ({ name: 'open_conversation', args: { id, title } });
    await expectCommands(page, commands, [open(7, 'Jorge Pérez'), open(31, 'Lucía Fernández'), open(4, 'Andrés Gómez')],
      'modified click, menu and row button');
    await context.close();
  });
});
