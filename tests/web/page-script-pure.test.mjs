// The page script's parts that need no page, run in Node without a browser:
// the seen map's order and bounds, how the list's markup splits into rows,
// and the words of the announcements.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { highestIds, nextSeen, sameMap } from '../../page-script/poll/seen-map.js';
import { rowPieces } from '../../page-script/poll/list-reader.js';
import { summaryOf } from '../../page-script/poll/poll.js';
import { bannerTitle } from '../../page-script/banner.js';

test('highestIds orders decimal ids as numbers of any length, other keys below them', () => {
  const cases = [
    { ids: ['9', '10', '2'], count: 2, want: ['9', '10'] },
    // past 2^32 - 1, where the engine's own key order stops being numeric
    { ids: ['4294967296', '4294967295', '99999999999999999999', '5'], count: 2, want: ['4294967296', '99999999999999999999'] },
    { ids: ['007', '8', '6'], count: 2, want: ['007', '8'] },
    { ids: ['abc', '1', '__proto__'], count: 1, want: ['1'] },
    { ids: ['3', '1'], count: 5, want: ['3', '1'] },
  ];
  for (const { ids, count, want } of cases) {
    assert.deepEqual(highestIds(ids, count), want, JSON.stringify(ids));
  }
});

test('nextSeen keeps the 300 highest old entries and every current row', () => {
  const old = new Map();
  for (let id = 1; id <= 400; id++) old.set(String(id), 'old');
  const next = nextSeen(old, [{ id: '5', sig: 'new' }, { id: '401', sig: 'newer' }]);
  assert.equal(next.size, 302);
  assert.equal(next.get('5'), 'new');
  assert.equal(next.get('401'), 'newer');
  assert.equal(next.get('101'), 'old');
  assert.equal(next.has('100'), false);
  assert.equal(sameMap(next, nextSeen(next, [])), false); // shrinks to 300
  assert.equal(sameMap(next, new Map(next)), true);
  assert.equal(sameMap(null, next), false);
});

test('rowPieces cuts the list at each row start tag', () => {
  const row = (id, text) => `<li class="norva-inbox-row" data-testid="conversation-row-${id}">${text}</li>`;
  const list = `<p data-count="2"></p><ul>${row(7, 'a')}${row(12, 'b')}</ul>`;
  const pieces = rowPieces(list);
  assert.deepEqual(pieces.map((piece) => piece.id), ['7', '12']);
  assert.equal(pieces[0].markup, row(7, 'a'));
  assert.equal(pieces[1].markup, row(12, 'b') + '</ul>');
  assert.equal(list.slice(0, pieces[0].open), '<p data-count="2"></p><ul>');

  assert.deepEqual(rowPieces('<p>no rows</p>'), []);
  // A row mark in a text, not in a start tag: the markup does not split.
  assert.equal(rowPieces('<p>data-testid="conversation-row-1"</p>'), null);
});

test('the summary of replies beyond the first three is in the number it needs', () => {
  const cases = [
    [1, '1 conversación más', 'Tiene una respuesta nueva'],
    [2, '2 conversaciones más', 'Tienen respuestas nuevas'],
    [11, '11 conversaciones más', 'Tienen respuestas nuevas'],
    [21, '21 conversaciones más', 'Tienen respuestas nuevas'],
  ];
  for (const [count, name, text] of cases) assert.deepEqual(summaryOf(count), { name, text }, String(count));
});

test('the banner headline names one sender; the summary is its own headline', () => {
  const cases = [
    [12, 'María López', 'Nuevo mensaje de María López'],
    ['12', 'María López', 'Nuevo mensaje de María López'],
    [7, null, 'Nuevo mensaje de '],
    [0, '1 conversación más', '1 conversación más'],
    ['0', '5 conversaciones más', '5 conversaciones más'],
    [0, undefined, ''],
  ];
  for (const [id, name, headline] of cases) assert.equal(bannerTitle(id, name), headline, `${id} ${name}`);
});
