// The inbox poll: set_unread, new-message detection against the seen map,
// and the map kept in local storage.
import { beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, openBrowserAndService, scriptedPage, settle } from './helpers.mjs';
import { notify, poll, seenMap, setSeen, unread, pollPage as openPollPage } from './poll-helpers.mjs';

const { browser, service } = await openBrowserAndService();
beforeEach(async () => {
  await service.control('config', { login: false, list_delay_ms: 0 });
  await service.control('reset', {});
});

const conv = (id, name, text, time, unread = true, extra = {}) => ({ id, name, text, time, unread, ...extra });
const pollPage = (options) => openPollPage(browser, service.origin, { options });

describe('inbox poll', () => {
  test('announces each unread conversation whose last message changed, from the second poll on', async () => {
    const maria = conv(12, 'María López', 'Hola', '10:42');
    const jorge = conv(7, 'Jorge Pérez', 'Te envío mi CV', '10:15');
    const lucia = conv(31, 'Lucía Fernández', 'Gracias', '09:58');
    const steps = [
      // [what happens, the inbox, commands expected, seen map expected]
      ['first run: notes what is there', [maria, jorge, lucia], [unread(3)],
        { 7: '10:15|Te envío mi CV', 12: '10:42|Hola', 31: '09:58|Gracias' }],
      ['nothing changed', [maria, jorge, lucia], [unread(3)], null],
      ['one new time', [{ ...jorge, time: '11:00' }, maria, lucia], [unread(3), notify(7, 'Jorge Pérez', 'Te envío mi CV')],
        { 7: '11:00|Te envío mi CV', 12: '10:42|Hola', 31: '09:58|Gracias' }],
      ['one new text', [{ ...maria, text: '¿Seguimos?' }, { ...jorge, time: '11:00' }, lucia],
        [unread(3), notify(12, 'María López', '¿Seguimos?')], null],
      ['read row changed: stored, not announced', [{ ...lucia, text: 'Nos vemos', unread: false }],
        [unread(0)], { 7: '11:00|Te envío mi CV', 12: '10:42|¿Seguimos?', 31: '09:58|Nos vemos' }],
      ['five fresh rows: three and a summary', [
        conv(1, 'Ana', 'a', '12:01'), conv(2, 'Beto', 'b', '12:02'), conv(3, 'Carla', 'c', '12:03'),
        conv(4, 'Dani', 'd', '12:04'), conv(5, 'Eva', 'e', '12:05'), conv(31, 'Lucía Fernández', 'Nos vemos', '09:58', false),
      ], [unread(5), notify(1, 'Ana', 'a'), notify(2, 'Beto', 'b'), notify(3, 'Carla', 'c'),
        notify(0, '2 conversaciones más', 'Tienen respuestas nuevas')], null],
      ['four fresh rows: the summary says 1', [
        conv(1, 'Ana', 'a2', '12:11'), conv(2, 'Beto', 'b2', '12:12'), conv(3, 'Carla', 'c2', '12:13'), conv(4, 'Dani', 'd2', '12:14'),
      ], [unread(4), notify(1, 'Ana', 'a2'), notify(2, 'Beto', 'b2'), notify(3, 'Carla', 'c2'),
        notify(0, '1 conversación más', 'Tiene una respuesta nueva')], null],
    ];
    const { page, context, commands } = await pollPage();
    for (const [label, inbox, expected, map] of steps) {
      await service.control('reset', { conversations: inbox });
      assert.deepEqual(await poll(page, commands), expected, label);
      if (map) assert.deepEqual(JSON.parse(await seenMap(page)), map, label);
    }
    await context.close();
  });

  test('reads the row texts as the service writes them', async () => {
    const { page, context, commands } = await pollPage();
    await setSeen(page, '{}');
    await service.control('reset', { conversations: [
      conv(1, 'Ana', 'Hola', '10:00'),
      conv(2, 'Beto', 'Sin comillas', '10:01', true, { quoted: false }),
      conv(3, null, '«Doble» cita', '10:02'),
    ] });
    assert.deepEqual(await poll(page, commands), [
      unread(3),
      notify(1, 'Ana', 'Hola'),
      notify(2, 'Beto', 'Sin comillas'),
      notify(3, 'Un candidato', '«Doble» cita'),
    ]);
    assert.deepEqual(JSON.parse(await seenMap(page)), { 1: '10:00|Hola', 2: '10:01|Sin comillas', 3: '10:02|«Doble» cita' });
    await context.close();
  });

  test('stored text that is no map counts as the first run and is overwritten', async () => {
    for (const stored of ['{no es json', '[1,2]', 'null', '7']) {
      const { page, context, commands } = await pollPage();
      await setSeen(page, stored);
      assert.deepEqual(await poll(page, commands), [unread(3)], stored);
      assert.equal(Object.keys(JSON.parse(await seenMap(page))).length, 5, stored);
      await context.close();
    }
  });

  test('keeps the 300 old entries with the highest ids, then the current rows', async () => {
    const { page, context, commands } = await pollPage();
    const old = {};
    for (let id = 1000; id < 1400; id++) old[id] = `t|${id}`;
    await setSeen(page, JSON.stringify(old));
    await service.control('reset', { conversations: [conv(5, 'Ana', 'nuevo', '10:00', false), conv(1050, 'Beto', 'b', '10:01', false)] });
    assert.deepEqual(await poll(page, commands), [unread(0)]);
    const map = JSON.parse(await seenMap(page));
    const expected = { 5: '10:00|nuevo', 1050: '10:01|b' };
    for (let id = 1100; id < 1400; id++) expected[id] = `t|${id}`;
    assert.deepEqual(map, expected);
    await context.close();
  });

  test('keeps only conversation ids: other stored keys and rows without an id are dropped', async () => {
    const { page, context, commands } = await pollPage();
    await setSeen(page, '{"__proto__":"t|p","constructor":"t|c","abc":"t|a","-4":"t|m","1e3":"t|e","":"t|v",' +
      '"12":"10:42|Hola","99":{"sig":"x"},"8":"t|8"}');
    await page.route('**/admin/conversations?filter=todas', (route) => route.fulfill({
      status: 200, contentType: 'text/html',
      body: '<a data-testid="inbox-filter-por-atender" data-count="2">2</a>' +
        '<div data-testid="conversation-row-12" data-unread="true"><span class="norva-inbox-message">Hola</span>' +
        '<span class="norva-inbox-time">10:42</span></div>' +
        '<div data-testid="conversation-row-__proto__" data-unread="true"><span class="norva-inbox-message">x</span></div>',
    }));
    assert.deepEqual(await poll(page, commands), [unread(2)]);
    const stored = await seenMap(page);
    assert.deepEqual(Object.keys(JSON.parse(stored)), ['8', '12']);
    assert.equal(stored, '{"8":"t|8","12":"10:42|Hola"}');
    await context.close();
  });

  test('after a redirect to the login page only the ended session is told and the map stays', async () => {
    const { page, context, commands } = await pollPage();
    await poll(page, commands);
    const before = await seenMap(page);
    await service.control('message', { id: 12, text: 'Nuevo', time: '12:00' });
    await service.control('config', { login: true });
    assert.deepEqual(await poll(page, commands), [{ name: 'set_inbox_state', args: { state: 'session_ended' } }]);
    assert.equal(await seenMap(page), before);
    await context.close();
  });

  test('sends one request with the session, and none while one is in flight or outside the main window', async () => {
    await service.control('config', { login: true });
    const main = await scriptedPage(browser, service.origin);
    await main.page.goto(service.origin + '/admin/test-links');
    await main.page.click('#login'); // the service's login page
    await main.page.waitForURL(service.origin + '/admin/test-links');
    await service.control('config', { list_delay_ms: 700 });
    await service.control('requests/clear', {});
    const results = await main.page.evaluate(() => Promise.all([window.__quilloraPoll(), window.__quilloraPoll()]));
    assert.deepEqual(results, [undefined, undefined]); // both resolve without a value
    await eventually(() => main.commands.length === 1, { message: 'set_unread' });
    const requests = await service.requests('/admin/conversations');
    assert.deepEqual(requests.map((r) => [r.path, r.session, r.headers.accept]), [
      ['/admin/conversations?filter=todas', true, 'text/html'],
    ]);

    const other = await scriptedPage(browser, service.origin, { win: 'conversation' });
    await other.page.goto(service.origin + '/admin/test-links');
    await service.control('requests/clear', {});
    await other.page.evaluate(() => window.__quilloraPoll());
    await settle(other.page);
    assert.deepEqual(await service.requests('/admin/conversations'), []);
    assert.deepEqual(other.commands, []);
    await main.context.close();
    await other.context.close();
  });

  test('the service\'s poll probe page counts the calls', async () => {
    const { page, context } = await scriptedPage(browser, service.origin);
    await page.goto(service.origin + '/admin/poll-probe');
    await page.evaluate(async () => {
      await window.__quilloraPoll();
      await window.__quilloraPoll();
    });
    assert.equal(await page.evaluate(() => window.__pollCalls), 2);
    await context.close();
  });
});
