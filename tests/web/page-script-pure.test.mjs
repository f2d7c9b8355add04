// The page script's parts that need no page, run in Node without a browser:
// the seen map's order and bounds, and how the list's markup splits into rows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { highestIds, nextSeen, sameMap } from '../../page-script/poll/seen-map.js';
import { rowPieces } from '../../page-script/poll/list-reader.js';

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
