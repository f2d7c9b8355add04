// What the script shows is also said: one visually hidden live region per
// document, made once, into which toasts and the banner copy their text.
// It stays in the document from the start, since a screen reader follows a
// region that changes, not one that appears with its text already in it.

export const LIVE_ID = 'qlr-live';
const HIDDEN =
  'position:absolute;width:1px;height:1px;margin:-1px;padding:0;border:0;' +
  'overflow:hidden;clip-path:inset(50%);white-space:nowrap;';

// The region: { status, alert }, two parts of one element, polite and urgent.
let region = null;

function parentOf() {
  return document.body || document.documentElement;
}

function part(role) {
  const element = document.createElement('div');
  element.setAttribute('role', role);
  return element;
}

export function installLiveRegion() {
  if (region) return;
  const holder = document.createElement('div');
  holder.id = LIVE_ID;
  holder.style.cssText = HIDDEN;
  region = { holder, status: part('status'), alert: part('alert') };
  holder.append(region.status, region.alert);
  // At the document's start there is no body yet.
  if (document.body) document.body.appendChild(holder);
  else document.addEventListener('DOMContentLoaded', () => holder.isConnected || parentOf().appendChild(holder));
}

// Says `text` once: politely, or at once when `urgent` (the offline notice).
// A new text node each time, so the same words said again are said again.
export function say(text, urgent = false) {
  installLiveRegion();
  // A page that replaced its body dropped the region with it.
  if (!region.holder.isConnected) parentOf().appendChild(region.holder);
  const target = urgent ? region.alert : region.status;
  const other = urgent ? region.status : region.alert;
  other.replaceChildren();
  target.replaceChildren(document.createTextNode(text == null ? '' : String(text)));
}
