// The inbox poll against what a real service does now and then: login pages
// and maintenance pages at the list's address, requests that never finish,
// storage that refuses the seen map, a page's <base>, huge ids, unchanged
// lists (a 304 without a body, whether or not the browser keeps a cache, or
// the same body again from a service without validators).
import assert from 'node:assert/strict';
import { after, beforeEach, describe, test } from 'node:test';
import { eventually, launchBrowser, openBrowserAndService, settle } from './helpers.mjs';
import { SEEN_KEY, inboxState, notify, poll, seenMap, unread, pollPage as openPollPage } from './poll-helpers.mjs';
const POLL_LIMIT_MS = 10000;

const { browser, service } = await openBrowserAndService();
beforeEach(async () => {
  await service.control('config', { login: false, login_next: 'encoded', list_delay_ms: 0, list_fault: null });
  await service.control('reset', {});
});

const listRequests = () => service.requests('/admin/conversations');

// Counts the seen map's writes and, while window.__refuseSeen is set, refuses
// them as a full storage does.
const STORAGE_SPY = `(() => {
  const setItem = Storage.prototype.setItem;
  window.__seenWrites = 0;
  Storage.prototype.setItem = function (key, value) {
    if (key === ${JSON.stringify(SEEN_KEY)}) {
      window.__seenWrites++;
      if (window.__refuseSeen) throw new DOMException('full', 'QuotaExceededError');
    }
    return setItem.call(this, key, value);
  };
})()`;

// A browser that keeps the service's responses in its HTTP cache.
const caching = await launchBrowser({ trustService: true });
after(() => caching.close());

const pollPage = ({ clock = false, cache = false } = {}) =>
  openPollPage(cache ? caching : browser, service.origin, {
    initScript: STORAGE_SPY, clock, options: cache ? { ignoreHTTPSErrors: false } : undefined,
  });
const seenWrites = (page) => page.evaluate(() => window.__seenWrites);

describe('what is not the list', () => {
  test('tells only that the session ended, leaves the map; the next real list announces only what is new', async () => {
    const cases = [
      // [what the service answers, its settings, what the poll sends]
      ['login page, next= encoded', { login: true }, [inboxState('session_ended')]],
      ['login page, next= written as is', { login: true, login_next: 'raw' }, [inboxState('session_ended')]],
      ['a 200 page without the list', { list_fault: 'maintenance' }, []],
    ];
    for (const [label, fault, sent] of cases) {
      await service.control('config', { login: false, login_next: 'encoded', list_fault: null });
      await service.control('reset', {});
      const { page, context, commands } = await pollPage();
      await poll(page, commands);
      const before = await seenMap(page);
      await service.control('message', { id: 12, text: 'Nuevo', time: '12:00' });
      await service.control('config', fault);
      assert.deepEqual(await poll(page, commands), sent, label);
      assert.equal(await seenMap(page), before, label);
      if (fault.login_next === 'raw') {
        const [redirect] = (await listRequests()).slice(-1);
        assert.equal(redirect.status, 302, label); // the login address names the list
      }
      await service.control('config', { login: false, login_next: 'encoded', list_fault: null });
      assert.deepEqual(await poll(page, commands), [unread(3), notify(12, 'María López', 'Nuevo')], label);
      await context.close();
    }
  });

  test('the request goes to the service origin whatever the page\'s <base> says', async () => {
    const { page, context, commands } = await pollPage();
    await page.evaluate((port) => {
      const base = document.createElement('base');
      base.href = `https://127.0.0.1:${port}/otro/`;
      document.head.prepend(base);
    }, service.port);
    await service.control('requests/clear', {});
    assert.deepEqual(await poll(page, commands), [unread(3)]);
    const requests = await service.requests('/');
    assert.deepEqual(requests.map((r) => [r.host, r.path, r.session]), [
      [`localhost:${service.port}`, '/admin/conversations?filter=todas', false],
    ]);
    await context.close();
  });
});

describe('the inbox state told to the shell', () => {
  // Each way of not reading the list, set up and taken away again, and the
  // state it is told as: the service failing, or no answer at all.
  const failures = [
    ['503', (page) => service.control('config', { list_fault: 'unavailable' }), 'service_error'],
    ['a page that is not the list', (page) => service.control('config', { list_fault: 'maintenance' }), 'service_error'],
    ['no network', (page) => page.route('**/admin/conversations?filter=todas', (route) => route.abort('internetdisconnected')),
      'unreachable'],
  ];
  const heal = async (page) => {
    await page.unrouteAll();
    await service.control('config', { list_fault: null });
  };

  test('the third poll in a row that cannot read the list says why, and each one after it; a list read resets the count', async () => {
    for (const [label, fail, state] of failures) {
      const { page, context, commands } = await pollPage();
      assert.deepEqual(await poll(page, commands), [unread(3)], label);
      await fail(page);
      assert.deepEqual(await poll(page, commands), [], `${label}: first`);
      assert.deepEqual(await poll(page, commands), [], `${label}: second`);
      assert.deepEqual(await poll(page, commands), [inboxState(state)], `${label}: third`);
      assert.deepEqual(await poll(page, commands), [inboxState(state)], `${label}: fourth, told again`);
      await heal(page);
      assert.deepEqual(await poll(page, commands), [unread(3)], `${label}: back`);
      await fail(page);
      assert.deepEqual(await poll(page, commands), [], `${label}: counted afresh`);
      assert.deepEqual(await poll(page, commands), [], `${label}: counted afresh`);
      await heal(page);
      await context.close();
    }
  });

  test('a poll that ends at the time limit counts as one that could not read the list', async () => {
    const { page, context, commands } = await pollPage({ clock: true });
    await poll(page, commands);
    await service.control('config', { list_fault: 'stall-headers' });
    commands.length = 0;
    for (let i = 1; i <= 3; i++) {
      await page.evaluate(() => {
        window.__pollDone = false;
        window.__quilloraPoll().then(() => (window.__pollDone = true));
      });
      await eventually(async () => (await listRequests()).length >= i + 1, { message: `request ${i}` });
      await page.clock.runFor(POLL_LIMIT_MS);
      await eventually(() => page.evaluate(() => window.__pollDone), { message: `poll ${i} ends` });
    }
    await settle(page);
    assert.deepEqual(commands, [inboxState('unreachable')]);
    await service.control('config', { list_fault: null });
    await context.close();
  });

  test('a session that ends is told at every poll until the count is told again; a failure between them counts afresh', async () => {
    const { page, context, commands } = await pollPage();
    await poll(page, commands);
    await service.control('config', { login: true });
    assert.deepEqual(await poll(page, commands), [inboxState('session_ended')]);
    assert.deepEqual(await poll(page, commands), [inboxState('session_ended')], 'told again');
    await service.control('config', { login: false, list_fault: 'unavailable' });
    assert.deepEqual(await poll(page, commands), []);
    await service.control('config', { list_fault: null });
    assert.deepEqual(await poll(page, commands), [unread(3)]);
    await service.control('config', { login: true });
    assert.deepEqual(await poll(page, commands), [inboxState('session_ended')], 'ended again');
    await service.control('config', { login: false });
    await context.close();
  });
});

describe('a request that does not finish', () => {
  test('ends at the time limit without a word; the next call polls afresh', async () => {
    for (const fault of ['stall-headers', 'stall-body']) {
      await service.control('reset', {});
      const { page, context, commands } = await pollPage({ clock: true });
      await poll(page, commands);
      await service.control('config', { list_fault: fault });
      await service.control('requests/clear', {});
      commands.length = 0;
      await page.evaluate(() => {
        window.__pollDone = false;
        window.__quilloraPoll().then(() => (window.__pollDone = true));
      });
      await eventually(async () => (await listRequests()).length === 1, { message: `${fault}: the request` });
      await page.clock.runFor(POLL_LIMIT_MS - 1);
      await page.evaluate(() => window.__quilloraPoll()); // still in flight: no second request
      await settle(page);
      assert.equal(await page.evaluate(() => window.__pollDone), false, fault);
      assert.equal((await listRequests()).length, 1, fault);

      await page.clock.runFor(1);
      await eventually(() => page.evaluate(() => window.__pollDone), { message: `${fault}: the poll ends` });
      assert.deepEqual(commands, [], fault);

      await service.control('config', { list_fault: null });
      await service.control('message', { id: 7, text: 'Sigo aquí', time: '12:30' });
      assert.deepEqual(await poll(page, commands), [unread(3), notify(7, 'Jorge Pérez', 'Sigo aquí')], fault);
      await context.close();
    }
  });
});

describe('storage that refuses the seen map', () => {
  test('a reply is announced once per document, and the map is stored once storage takes it', async () => {
    const { page, context, commands } = await pollPage();
    await poll(page, commands);
    await page.evaluate(() => (window.__refuseSeen = true));
    await service.control('message', { id: 31, text: 'Una duda', time: '13:00' });
    const announced = [unread(4), notify(31, 'Lucía Fernández', 'Una duda')];
    assert.deepEqual(await poll(page, commands), announced, 'first poll after the reply');
    assert.deepEqual(await poll(page, commands), [unread(4)], 'not again in this document');
    assert.deepEqual(await poll(page, commands), [unread(4)], 'nor later');

    await page.reload(); // a new document reads the old stored map
    await page.evaluate(() => (window.__refuseSeen = true));
    assert.deepEqual(await poll(page, commands), announced, 'new document');
    assert.deepEqual(await poll(page, commands), [unread(4)], 'once per document');

    await page.evaluate(() => (window.__refuseSeen = false));
    await poll(page, commands);
    assert.equal(JSON.parse(await seenMap(page))[31], '13:00|Una duda');
    await page.reload();
    assert.deepEqual(await poll(page, commands), [unread(4)], 'stored at last');
    await context.close();
  });
});

describe('seen map bound', () => {
  test('keeps the 300 old entries with the highest ids, by number, for ids of any size', async () => {
    const range = (from, n) => Array.from({ length: n }, (_, i) => String(BigInt(from) + BigInt(i)));
    const cases = [
      // [old ids, ids expected to stay]
      ['across 2^32', range('4294966900', 800), range('4294967400', 300)],
      ['beyond 2^53', range('9007199254740900', 400), range('9007199254741000', 300)],
      ['20 digits beside short ids', [...range('18446744073709551000', 250), ...range('5', 100)],
        [...range('18446744073709551000', 250), ...range('55', 50)]],
    ];
    for (const [label, oldIds, kept] of cases) {
      const { page, context, commands } = await pollPage();
      // Written highest first: the order of the stored text is no guide.
      const old = Object.fromEntries(oldIds.reverse().map((id) => [id, `t|${id}`]));
      await page.evaluate(([key, text]) => localStorage.setItem(key, text), [SEEN_KEY, JSON.stringify(old)]);
      await service.control('reset', { conversations: [{ id: 1, name: 'Ana', text: 'hola', time: '10:00', unread: false }] });
      await poll(page, commands);
      const expected = Object.fromEntries(kept.map((id) => [id, `t|${id}`]));
      expected[1] = '10:00|hola';
      assert.deepEqual(JSON.parse(await seenMap(page)), expected, label);
      await context.close();
    }
  });
});

describe('unchanged list', () => {
  test('is revalidated, not read again: no announcement, no storage write; a change is read', async () => {
    const { page, context, commands } = await pollPage({ cache: true });
    await poll(page, commands);
    await service.control('requests/clear', {});
    const writes = await seenWrites(page);
    assert.deepEqual(await poll(page, commands), [unread(3)]);
    assert.deepEqual(await poll(page, commands), [unread(3)]);
    assert.equal(await seenWrites(page), writes, 'no write for an unchanged list');
    await service.control('message', { id: 4, text: 'Hola de nuevo', time: '14:00' });
    assert.deepEqual(await poll(page, commands), [unread(3), notify(4, 'Andrés Gómez', 'Hola de nuevo')]);
    assert.equal(await seenWrites(page), writes + 1);
    const requests = await listRequests();
    assert.deepEqual(requests.map((r) => [r.status, Boolean(r.headers['if-none-match'])]), [
      [304, true], [304, true], [200, true],
    ]);
    await context.close();
  });

  test('served whole again by a service without validators, is not parsed again; a change is read', async () => {
    const { page, context, commands } = await pollPage();
    // Counts what parses markup: the whole page, or a piece of it.
    await page.evaluate(() => {
      window.__parses = 0;
      const parse = DOMParser.prototype.parseFromString;
      DOMParser.prototype.parseFromString = function (...args) {
        window.__parses++;
        return parse.apply(this, args);
      };
      const markup = Object.getOwnPropertyDescriptor(Element.prototype, 'innerHTML');
      Object.defineProperty(Element.prototype, 'innerHTML', {
        get: markup.get,
        set(value) {
          if (value) window.__parses++;
          markup.set.call(this, value);
        },
      });
    });
    const parses = () => page.evaluate(() => window.__parses);
    const row = (id, message) =>
      `<div class="norva-inbox-row" data-testid="conversation-row-${id}" data-unread="true">` +
      `<span class="norva-inbox-contact">C${id}</span><span class="norva-inbox-message">${message}</span>` +
      '<span class="norva-inbox-time">10:00</span></div>';
    let body = '<a data-testid="inbox-filter-por-atender" data-count="1">1</a>' + row(1, 'uno');
    await page.route('**/admin/conversations?filter=todas', (route) =>
      route.fulfill({ status: 200, contentType: 'text/html', body })
    );
    assert.deepEqual(await poll(page, commands), [unread(1)]);
    const afterFirst = await parses();
    assert.ok(afterFirst > 0);
    assert.deepEqual(await poll(page, commands), [unread(1)], 'the same body');
    assert.deepEqual(await poll(page, commands), [unread(1)], 'and again');
    assert.equal(await parses(), afterFirst, 'nothing parsed for the same body');
    body = body.replace('uno', 'uno bis');
    assert.deepEqual(await poll(page, commands), [unread(1), notify(1, 'C1', 'uno bis')]);
    await context.close();
  });

  test('a list with new markup in a row is read right, however the row is written', async () => {
    // Served by the test itself: rows whose markup cannot be split at the
    // row marks (the mark inside a text, attributes in another order).
    const { page, context, commands } = await pollPage();
    const row = (id, message, extra = '') =>
      `<div class="norva-inbox-row" ${extra} data-testid="conversation-row-${id}" data-unread="true">` +
      `<span class="norva-inbox-contact">C${id}</span><span class="norva-inbox-message">${message}</span>` +
      '<span class="norva-inbox-time">10:00</span></div>';
    const list = (...rows) =>
      '<!doctype html><html><body><a data-testid="inbox-filter-por-atender" data-count="2">2</a>' +
      `<div id="inbox-list">${rows.join('')}</div></body></html>`;
    const versions = [
      ['plain rows', list(row(1, 'uno'), row(2, 'dos')), []],
      ['one row changed', list(row(1, 'uno'), row(2, 'dos bis')), [notify(2, 'C2', 'dos bis')]],
      ['the row mark inside a message', list(row(1, 'mira data-testid="conversation-row-9" aquí'), row(2, 'dos bis')),
        [notify(1, 'C1', 'mira data-testid="conversation-row-9" aquí')]],
      ['a ">" before the mark', list(row(1, 'mira data-testid="conversation-row-9" aquí'), row(2, 'dos ter', 'title="a>b"')),
        [notify(2, 'C2', 'dos ter')]],
    ];
    let body = '';
    await page.route('**/admin/conversations?filter=todas', (route) =>
      route.fulfill({ status: 200, contentType: 'text/html', body })
    );
    for (const [label, html, expected] of versions) {
      body = html;
      assert.deepEqual(await poll(page, commands), [unread(2), ...expected], label);
    }
    await context.close();
  });
});
