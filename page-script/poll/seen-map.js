// The seen map: for each conversation id, the signature of its last message
// as last read. Kept in local storage so that a reply is announced once,
// across reloads and restarts.

const SEEN_KEY = 'quillora-desktop:seen';
const MAX_OLD_SEEN = 300;

// The stored seen map as a Map, or null (first run) when absent, not a
// map, or unreadable.
export function readStoredSeen() {
  try {
    const map = JSON.parse(localStorage.getItem(SEEN_KEY));
    return map && typeof map === 'object' && !Array.isArray(map) ? new Map(Object.entries(map)) : null;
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
    const digits = /^\d+$/.test(id);
    return { id, digits: digits ? 1 : 0, value: digits ? id.replace(/^0+(?=\d)/, '') : id };
  });
  return keyed.sort(idOrder).slice(-count).map((k) => k.id);
}

// The old entries with the 300 highest ids, then every current row.
export function nextSeen(old, rows) {
  const next = new Map();
  if (old) for (const id of highestIds([...old.keys()], MAX_OLD_SEEN)) next.set(id, old.get(id));
  for (const row of rows) next.set(row.id, row.sig);
  return next;
}

export function sameMap(a, b) {
  if (!a || a.size !== b.size) return false;
  for (const [id, sig] of b) if (a.get(id) !== sig) return false;
  return true;
}
