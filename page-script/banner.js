// The service's browser notifications, silenced, and the new-message banner
// that the shell shows in their place.
import { FONT, make, openConv } from './core.js';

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
  'border:0;border-radius:9px;padding:7px 12px;background:#FB5D52;color:#fff;' +
  'cursor:pointer;' + FONT + 'font-weight:600;';
const BANNER_CLOSE_STYLE =
  'position:absolute;top:8px;right:10px;border:0;background:none;' +
  'color:#9A8FA3;font-size:18px;cursor:pointer;';

// The new-message card at the top right; at most one shows.
function banner(id, name, text) {
  const previous = document.getElementById('qlr-banner');
  if (previous) previous.remove();

  const card = make('div', BANNER_STYLE);
  card.id = 'qlr-banner';
  const title = make('div', BANNER_TITLE_STYLE, 'Nuevo mensaje de ' + (name == null ? '' : name));
  const body = make('div', BANNER_BODY_STYLE, text ? String(text) : '');
  const row = make('div', BANNER_ROW_STYLE);
  const open = make('button', BANNER_OPEN_STYLE, 'Abrir conversación');
  const close = make('button', BANNER_CLOSE_STYLE, '×');
  close.setAttribute('aria-label', 'Cerrar');

  open.addEventListener('click', () => {
    openConv(id, name);
    card.remove();
  });
  close.addEventListener('click', () => card.remove());

  row.appendChild(open);
  card.append(title, body, row, close);
  (document.body || document.documentElement).appendChild(card);
  // Removes only this card: a banner that replaced it keeps its own time.
  setTimeout(() => card.remove(), 15000);
}

export function installBanner() {
  window.__quilloraBanner = banner;
}
