// Reads the inbox list's markup: the unread count and a record per row.
// Rows whose markup is unchanged since the last read keep their record, so
// a re-read of a long list parses only what changed.
import {
  CONTACT_SELECTOR,
  COUNT_SELECTOR,
  MESSAGE_SELECTOR,
  ROW_MARK,
  ROW_SELECTOR,
  TIME_SELECTOR,
  rowId,
} from '../markup.js';

// Rows read alone are checked against the whole page on a document's first
// list; this many of them.
const ROWS_CHECKED = 20;
// More changed rows than this: one parse of the page is cheaper.
const MAX_ROWS_PARSED_ALONE = 50;

function textOf(row, selector) {
  const element = row.querySelector(selector);
  return element ? element.textContent.trim() : '';
}

function rowRecord(row) {
  let text = textOf(row, MESSAGE_SELECTOR);
  if (text.startsWith('«')) text = text.slice(1);
  if (text.endsWith('»')) text = text.slice(0, -1);
  return {
    id: rowId(row),
    name: textOf(row, CONTACT_SELECTOR) || 'Un candidato',
    text,
    unread: row.getAttribute('data-unread') === 'true',
    sig: textOf(row, TIME_SELECTOR) + '|' + text,
  };
}

function countOf(counter) {
  const count = counter.getAttribute('data-count');
  return count ? Number(count) : 0;
}

// The list as the whole page says it, or null when the page has no count
// element: then it is not the list (a maintenance page, a login form).
function listFromPage(text) {
  const page = new DOMParser().parseFromString(text, 'text/html');
  const counter = page.querySelector(COUNT_SELECTOR);
  const list = counter && { count: countOf(counter), rows: Array.from(page.querySelectorAll(ROW_SELECTOR), rowRecord) };
  // The parsed page is dropped at once rather than at the collector's next
  // pass: its nodes are freed as they leave the document.
  page.replaceChildren();
  return list || null;
}

// Where each row's markup starts (the "<" of its start tag), its id and its
// markup up to the next row, or null when a row mark stands outside a start
// tag (in a text, say).
export function rowPieces(text) {
  const pieces = [];
  for (let at = text.indexOf(ROW_MARK); at !== -1; at = text.indexOf(ROW_MARK, at + ROW_MARK.length)) {
    const open = text.lastIndexOf('<', at);
    if (open === -1 || text.indexOf('>', open) < at) return null;
    const idStart = at + ROW_MARK.length;
    pieces.push({ open, id: text.slice(idStart, text.indexOf('"', idStart)) });
  }
  for (let i = 0; i < pieces.length; i++) {
    pieces[i].markup = text.slice(pieces[i].open, i + 1 < pieces.length ? pieces[i + 1].open : text.length);
  }
  return pieces;
}

let scratchTemplate = null; // in a document of its own: inert, never shown
function parsed(markup, read) {
  if (!scratchTemplate) scratchTemplate = document.implementation.createHTMLDocument('').createElement('template');
  scratchTemplate.innerHTML = markup;
  const result = read(scratchTemplate.content);
  scratchTemplate.innerHTML = '';
  return result;
}

// One row's markup read alone: its record, or null unless it holds
// exactly one row, which it starts with.
function recordAlone(markup) {
  return parsed(markup, (fragment) => {
    const found = fragment.querySelectorAll(ROW_SELECTOR);
    return found.length === 1 && found[0] === fragment.firstElementChild ? rowRecord(found[0]) : null;
  });
}

function sameRecord(a, b) {
  return !!a && !!b && a.id === b.id && a.name === b.name && a.text === b.text && a.unread === b.unread && a.sig === b.sig;
}

// The rows last read, by id: the markup of each and its record.
let rowsById = new Map();
// Whether a row's markup read alone gives what the whole page gives, as
// checked on this document's first list; null until then.
let rowsAloneAgree = null;

// The list read row by row: the count from the markup before the first
// row; a row whose markup is the same as at the last read keeps its
// record, any other is parsed alone. Null when the markup does not split
// that way, or when so many rows changed that one parse of the page is
// cheaper.
function listFromPieces(text, pieces) {
  if (!pieces.length) return null;
  const count = parsed(text.slice(0, pieces[0].open), (fragment) => {
    const counter = fragment.querySelector(COUNT_SELECTOR);
    return counter ? countOf(counter) : null;
  });
  if (count === null) return null;
  let toParse = 0;
  for (const piece of pieces) {
    const known = rowsById.get(piece.id);
    if (known && known.markup === piece.markup) piece.record = known.record;
    else if (++toParse > MAX_ROWS_PARSED_ALONE) return null;
  }
  for (const piece of pieces) {
    if (!piece.record && !(piece.record = recordAlone(piece.markup))) return null;
  }
  return { count, rows: pieces.map((piece) => piece.record) };
}

function remember(pieces, rows) {
  rowsById = new Map(pieces.map((piece, i) => [piece.id, { markup: piece.markup, record: rows[i] }]));
}

// The list in a response's text: { count, rows }, or null when the text is
// not the list.
export function readList(text) {
  const pieces = rowPieces(text);
  if (pieces && rowsAloneAgree) {
    const list = listFromPieces(text, pieces);
    if (list) {
      remember(pieces, list.rows);
      return list;
    }
  }
  const list = listFromPage(text);
  if (!list) return null;
  // The pieces must be the page's rows, in order; on the first list of the
  // document, the first rows read alone must read as in the page.
  const bound = pieces && pieces.length === list.rows.length && pieces.every((piece, i) => piece.id === list.rows[i].id);
  if (rowsAloneAgree === null && bound) {
    rowsAloneAgree = pieces.slice(0, ROWS_CHECKED).every((piece, i) => sameRecord(recordAlone(piece.markup), list.rows[i]));
  }
  if (bound) remember(pieces, list.rows);
  else rowsById = new Map();
  return list;
}
