// The toast and the connectivity notices, offered on every page.
import { FONT, make } from './core.js';
import { installLiveRegion, say } from './live.js';

const TOAST_STYLE =
  'position:fixed;left:50%;bottom:24px;transform:translateX(-50%);' +
  'z-index:2147483647;background:#2B1D3A;color:#fff;padding:10px 16px;' +
  'border-radius:10px;box-shadow:0 8px 24px rgba(0,0,0,.18);max-width:80vw;' +
  'pointer-events:none;' + FONT;

// Shows a notice at the bottom centre and says it; removed after `ms`
// milliseconds, or kept until its holder removes it when `ms` is 0 or absent.
// `urgent` says it at once (role "alert") instead of politely.
export function toast(text, ms, urgent = false) {
  const shown = text == null ? '' : String(text);
  const notice = make('div', TOAST_STYLE, shown);
  // Read from the live region; the toast itself would be read a second time.
  notice.setAttribute('aria-hidden', 'true');
  (document.body || document.documentElement).appendChild(notice);
  say(shown, urgent);
  if (typeof ms === 'number' && ms) setTimeout(() => notice.remove(), ms);
  return notice;
}

export function installNotices() {
  installLiveRegion();
  window.__quilloraToast = (text, ms) => toast(text, ms);

  let offlineNotice = null;
  window.addEventListener('offline', () => {
    if (offlineNotice && offlineNotice.isConnected) return;
    offlineNotice = toast('Sin conexión a internet. Lo que hagas no se guardará hasta que vuelva.', 0, true);
  });
  window.addEventListener('online', () => {
    if (offlineNotice) {
      offlineNotice.remove();
      offlineNotice = null;
    }
    toast('Conexión recuperada', 2500);
  });
}
