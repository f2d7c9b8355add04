// The inbox poll, called by the shell in the main window: reads the list,
// reports the unread count and announces fresh replies.
import { SERVICE, invoke } from '../core.js';
import { LIST_PATH } from '../markup.js';
import { readList } from './list-reader.js';
import { DECIMAL_ID, nextSeen, readStoredSeen, sameMap, storeSeen } from './seen-map.js';

const MAX_ANNOUNCED = 3;
// Polls in a row that could not read the list before the shell is told:
// one lost request is no outage.
const FAILURES_TOLD = 3;
// A whole request, body included, ends well before the next call is due.
const POLL_LIMIT_MS = 10000;
// From the service origin, never the document's base address: a page's
// <base> must not send the poll, with the session, elsewhere.
const LIST_URL = SERVICE + LIST_PATH + '?filter=todas';

// The poll in flight, if any: { started }.
let inFlight = null;
// The seen map as this document last built it (a Map), and whether local
// storage holds it. Kept for the document's life, so that a reply is never
// announced twice here even when storage refuses the map.
let documentSeen = null;
let seenStored = false;
// The list last read in full: its validators and count. The next request
// asks the service for the list only if it changed since; a 304, or a
// response with the same validators, is not read again.
let lastVersion = null;
let lastCount = 0;
// The body of the list last read in full. A service that sends no
// validators answers every poll with the whole list: when the body is the
// same, nothing in it is read again. (The rows remembered by the reader
// are pieces of this text, so keeping it costs nothing more.)
let lastText = null;
// Polls in a row that could not read the list (network, time limit, a
// server error, a page that is not the list).
let failures = 0;
// The count and the state are told at every poll that finds them; the
// program remembers what it shows and leaves an unchanged title alone.
function tellCount(count) {
  invoke('set_unread', { count });
}

function tellState(state) {
  invoke('set_inbox_state', { state });
}

// The one announcement of the replies beyond the first few: its headline
// (the notification's title) and its line, in the number they need.
export function summaryOf(count) {
  return count === 1
    ? { name: '1 conversación más', text: 'Tiene una respuesta nueva' }
    : { name: count + ' conversaciones más', text: 'Tienen respuestas nuevas' };
}

// Notes the rows in the seen map, and only then announces what is fresh:
// a reply that could not be stored is still remembered by this document.
function takeNote(rows) {
  const read = documentSeen ? null : readStoredSeen();
  const seen = documentSeen || (read && read.map);
  const stored = documentSeen ? seenStored : read !== null && read.whole;
  // A row without a conversation id can be neither announced nor noted.
  const fresh = seen
    ? rows.filter((row) => row.unread && DECIMAL_ID.test(row.id) && seen.get(row.id) !== row.sig)
    : [];
  const next = nextSeen(seen, rows);
  seenStored = stored && sameMap(seen, next) ? true : storeSeen(next);
  documentSeen = next;

  for (const row of fresh.slice(0, MAX_ANNOUNCED)) {
    invoke('notify_message', { id: Number(row.id), name: row.name, text: row.text });
  }
  if (fresh.length > MAX_ANNOUNCED) {
    invoke('notify_message', { id: 0, ...summaryOf(fresh.length - MAX_ANNOUNCED) });
  }
}

// The list, and nothing else: a response of the service origin at the
// list's path. A redirect to the login page (whatever its query says) or
// to another site is not.
function isListAddress(address) {
  try {
    const url = new URL(address);
    return url.origin === SERVICE && url.pathname === LIST_PATH;
  } catch {
    return false;
  }
}

// The validators of a response, or null when it has none.
function versionOf(response) {
  const tag = response.headers.get('ETag');
  const modified = response.headers.get('Last-Modified');
  return tag || modified ? { tag, modified } : null;
}

function sameVersion(a, b) {
  return a !== null && b !== null && a.tag === b.tag && a.modified === b.modified;
}

// A conditional request of our own, outside the HTTP cache: an unchanged
// list is a 304 without a body. Revalidating through the cache instead
// would read the stored list back into the page on every poll.
function listRequestHeaders() {
  const headers = { Accept: 'text/html' };
  if (lastVersion?.tag) headers['If-None-Match'] = lastVersion.tag;
  if (lastVersion?.modified) headers['If-Modified-Since'] = lastVersion.modified;
  return headers;
}

// What one poll found: the list, the login page (or any other address)
// instead of it, or nothing readable.
const READ = 'read';
const SESSION_ENDED = 'session_ended';
const FAILED = 'failed';
// The service answered, but not with the list (an error status, a page
// in its place): it is up, and failing.
const SERVICE_ERROR = 'service_error';

// The list as last read: the same count, no fresh reply; only a seen map
// that storage refused before is offered to it again.
function listUnchanged() {
  tellCount(lastCount);
  if (!seenStored) seenStored = storeSeen(documentSeen);
  return READ;
}

async function checkInbox(call) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), POLL_LIMIT_MS);
  try {
    const response = await fetch(LIST_URL, {
      credentials: 'same-origin',
      cache: 'no-store',
      headers: listRequestHeaders(),
      signal: abort.signal,
    });
    if (call !== inFlight) return FAILED;
    if (!isListAddress(response.url)) {
      response.body?.cancel().catch(() => {});
      return SESSION_ENDED;
    }
    const unchanged =
      response.status === 304 ? lastVersion !== null : response.ok && sameVersion(versionOf(response), lastVersion);
    if (unchanged) {
      response.body?.cancel().catch(() => {});
      return listUnchanged();
    }
    if (!response.ok) return SERVICE_ERROR;
    const version = versionOf(response);
    const text = await response.text();
    if (call !== inFlight) return FAILED;
    if (text === lastText) {
      lastVersion = version;
      return listUnchanged();
    }
    const list = readList(text);
    if (!list) return SERVICE_ERROR;
    tellCount(list.count);
    takeNote(list.rows);
    lastVersion = version;
    lastCount = list.count;
    lastText = text;
    return READ;
  } finally {
    clearTimeout(timer);
  }
}

// Tells the shell when the inbox cannot be counted: at once when the
// session has ended (the service answers with its login page), and after
// a few polls in a row that read nothing, as the last of them found it: no
// answer, or the service's errors. A list read tells it by its count.
function report(outcome) {
  if (outcome === READ) {
    failures = 0;
  } else if (outcome === SESSION_ENDED) {
    failures = 0;
    tellState('session_ended');
  } else if (++failures >= FAILURES_TOLD) {
    tellState(outcome === SERVICE_ERROR ? 'service_error' : 'unreachable');
  }
}

// One poll at a time. The time limit ends a request that hangs; should a
// poll still be pending after it, the next call leaves it behind (it then
// changes nothing) and starts afresh.
async function poll() {
  if (window.__qlrWin !== 'main') return;
  if (inFlight && Date.now() - inFlight.started < POLL_LIMIT_MS) return;
  const call = { started: Date.now() };
  inFlight = call;
  let outcome = FAILED;
  try {
    outcome = await checkInbox(call);
  } catch {
    // no network, the time limit, a body cut short: the next call tries again
  } finally {
    if (inFlight === call) {
      inFlight = null;
      report(outcome);
    }
  }
}

export function installPoll() {
  window.__quilloraPoll = poll;
}
