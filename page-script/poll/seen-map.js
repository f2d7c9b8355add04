// The seen map: for each conversation id, the signature of its last message
// as last read. Kept in local storage so that a reply is announced once,
// across reloads and restarts.

const SEEN_KEY = 'quillora-desktop:seen';
const MAX_OLD_SEEN = 300;

// A conversation id: decimal digits.
export const DECIMAL_ID = /^\d+$/;

// The stored seen map as { map, whole }, or null (first run) when absent,
// not a map, or unreadable. Only conversation ids (decimal digits) with a
// text signature are kept: any other key, such as "__proto__", is dropped
// here, and `whole` is false so that the map is written back without it.
export function readStoredSeen() {
  try {
    const stored = JSON.parse(localStorage.getItem(SEEN_KEY));
    if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return null;
    const entries = Object.entries(stored);
    const kept = entries.filter(([id, sig]) => DECIMAL_ID.test(id) && typeof sig === 'string');
    return { map: new Map(kept), whole: kept.length === entries.length };
  } catch {
    return null;
  }
}

export function storeSeen(map) {
  try {
    localStorage.setItem(SEEN_KEY, JSON.stringify(Object.fromEntries(map)));
    return true;
  } catch {
    return false;
  }
}

// Conversation ids are decimal strings of any length: compared as numbers,
// not by the engine's key order (which is numeric only below 2^32 - 1).
// Anything else sorts below every number.
function idOrder(a, b) {
  return a.digits - b.digits || a.value.length - b.value.length || (a.value < b.value ? -1 : a.value > b.value ? 1 : 0);
}

export function highestIds(ids, count) {
  if (ids.length <= count) return ids;
  const keyed = ids.map((id) => {
    const digits = DECIMAL_ID.test(id);
    return { id, digits: digits ? 1 : 0, value: digits ? id.replace(/^0+(?=\d)/, '') : id };
  });
  return keyed.sort(idOrder).slice(-count).map((k) => k.id);
}

// The old entries with the 300 highest ids, then every current row.
export function nextSeen(old, rows) {
  const next = new Map();
  if (old) for (const id of highestIds([...old.keys()], MAX_OLD_SEEN)) next.set(id, old.get(id));
  for (const row of rows) if (DECIMAL_ID.test(row.id)) next.set(row.id, row.sig);
  return next;
}

export function sameMap(a, b) {
  if (!a || a.size !== b.size) return false;
  for (const [id, sig] of b) if (a.get(id) !== sig) return false;
  return true;
}
