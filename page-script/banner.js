// The service's browser notifications, silenced, and the new-message banner
// that the shell shows in their place.
import { CORAL, FONT, HINT, make, openConv } from './core.js';
import { say } from './live.js';

// In the application new-message notifications come from the shell; the
// service is told that it may notify, and what it shows goes nowhere.
export function silenceNotifications() {
  if (!window.__shellBridge) return;
  try {
    const Notification = function Notification() {};
    Object.defineProperty(Notification, 'permission', { get: () => 'granted' });
    Notification.requestPermission = () => Promise.resolve('granted');
    Object.defineProperty(window, 'Notification', {
      value: Notification,
      configurable: true,
      writable: true,
    });
  } catch {
    // the page keeps its own
  }
}

const BANNER_STYLE =
  'position:fixed;top:16px;right:16px;z-index:2147483647;width:340px;' +
  'background:#fff;color:#2B1D3A;border-radius:14px;' +
  'box-shadow:0 12px 32px rgba(43,29,58,.22);padding:14px 14px 12px 16px;' +
  'border:1px solid #F1E6DC;' + FONT;
const BANNER_TITLE_STYLE = 'font-weight:700;margin-bottom:2px;padding-right:22px;';
const BANNER_BODY_STYLE =
  'color:#6B5F75;font-size:13px;overflow:hidden;' +
  'display:-webkit-box;-webkit-line-clamp:2;-webkit-box-orient:vertical;';
const BANNER_ROW_STYLE = 'display:flex;gap:8px;margin-top:10px;';
const BANNER_OPEN_STYLE =
  'border:0;border-radius:9px;padding:7px 12px;background:' + CORAL + ';color:#fff;' +
  'cursor:pointer;' + FONT + 'font-weight:600;';
const BANNER_CLOSE_STYLE =
  'position:absolute;top:8px;right:10px;border:0;background:none;' +
  'color:' + HINT + ';font-size:18px;cursor:pointer;';
export const BANNER_MS = 15000;

// The banner's headline: the summary of several conversations (id 0) is
// its own headline.
export function bannerTitle(id, name) {
  const shown = name == null ? '' : String(name);
  return Number(id) === 0 ? shown : 'Nuevo mensaje de ' + shown;
}

// The card showing, and what it needs when it goes.
let current = null;

// Takes the card away. Focus inside it goes back to where it was before
// the card took it, never into nothing.
function dismiss(shown) {
  if (current === shown) current = null;
  const { card } = shown;
  clearTimeout(shown.timer);
  const hadFocus = card.contains(document.activeElement);
  card.remove();
  if (!hadFocus) return;
  const back = shown.focusBefore;
  if (back && back.isConnected && back !== document.body) back.focus({ preventScroll: true });
}

// The 15 s run only while the card has neither the pointer nor the focus.
function holdWhileUsed(shown) {
  const { card } = shown;
  let pointer = false;
  let focus = false;
  let left = BANNER_MS;
  let since = Date.now();
  const run = () => {
    since = Date.now();
    shown.timer = setTimeout(() => dismiss(shown), left);
  };
  const update = () => {
    const held = pointer || focus;
    if (held && shown.timer !== null) {
      clearTimeout(shown.timer);
      shown.timer = null;
      left = Math.max(0, left - (Date.now() - since));
    } else if (!held && shown.timer === null) {
      run();
    }
  };
  card.addEventListener('mouseenter', () => {
    pointer = true;
    update();
  });
  card.addEventListener('mouseleave', () => {
    pointer = false;
    update();
  });
  card.addEventListener('focusin', (event) => {
    // Where focus came from outside the card, to give it back there.
    if (!focus && event.relatedTarget && !card.contains(event.relatedTarget)) {
      shown.focusBefore = event.relatedTarget;
    }
    focus = true;
    update();
  });
  card.addEventListener('focusout', (event) => {
    if (event.relatedTarget && card.contains(event.relatedTarget)) return;
    focus = false;
    update();
  });
  run();
}

// The new-message card at the top right; at most one shows. It comes first
// in the page's tab order, so the keyboard reaches it at once.
function banner(id, name, text) {
  const headline = bannerTitle(id, name);
  const said = text ? String(text) : '';
  const card = make('div', BANNER_STYLE);
  card.id = 'qlr-banner';
  card.setAttribute('role', 'region');
  card.setAttribute('aria-label', headline);
  const title = make('div', BANNER_TITLE_STYLE, headline);
  const body = make('div', BANNER_BODY_STYLE, said);
  const row = make('div', BANNER_ROW_STYLE);
  const open = make('button', BANNER_OPEN_STYLE, 'Abrir conversación');
  const close = make('button', BANNER_CLOSE_STYLE, '×');
  close.setAttribute('aria-label', 'Cerrar');

  const shown = { card, timer: null, focusBefore: null };
  const previous = current;
  current = shown;
  if (previous) dismiss(previous);

  open.addEventListener('click', () => {
    openConv(id, name);
    dismiss(shown);
  });
  close.addEventListener('click', () => dismiss(shown));
  card.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation(); // the page does not act on it as well
    dismiss(shown);
  });

  row.appendChild(open);
  card.append(title, body, row, close);
  const parent = document.body || document.documentElement;
  parent.insertBefore(card, parent.firstChild);
  holdWhileUsed(shown);
  say(said ? headline + '. ' + said : headline);
}

export function installBanner() {
  window.__quilloraBanner = banner;
}
