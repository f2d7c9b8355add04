// Quillora page script: run by the shell at the start of every document of a
// window's top-level frame, right after the line that sets `__qlrWin`.
//
// On every page it offers the toast and the connectivity notices. On pages of
// the service host it also adds the new-message banner, the conversation
// pop-out affordances and the inbox poll that the shell calls.
(() => {
  'use strict';

  // ---------------------------------------------------------------------
  // Bootstrap
  // ---------------------------------------------------------------------

  // Once per page: a second run adds nothing.
  if (window.__quilloraDesktop === true) return;
  window.__quilloraDesktop = true;

  // Written in when the application is built.
  const SERVICE_ORIGIN = '__QUILLORA_SERVICE_ORIGIN__';
  const SERVICE_HOST = hostOf(SERVICE_ORIGIN);
  const onServiceHost = location.hostname === SERVICE_HOST; // no subdomains

  const FONT = "font:500 14px/1.4 system-ui,-apple-system,'Segoe UI',sans-serif;";
  const TIP_KEY = 'quillora-desktop:tip-ventanas';
  const SEEN_KEY = 'quillora-desktop:seen';
  const ROW_PREFIX = 'conversation-row-';

  function hostOf(origin) {
    try {
      return new URL(origin).hostname;
    } catch {
      return null;
    }
  }

  // Sends a command without waiting; a refused or failed command never
  // reaches the page.
  function invoke(command, args) {
    const bridge = window.__shellBridge;
    if (!bridge) return;
    try {
      const result = bridge.invoke(command, args);
      if (result && typeof result.catch === 'function') result.catch(() => {});
    } catch {
      // dropped like a rejection
    }
  }

  // Replaces the whole inline style text of an element.
  function styled(element, cssText) {
    element.style.cssText = cssText;
    return element;
  }

  function make(tag, cssText, text) {
    const element = document.createElement(tag);
    if (cssText !== undefined) styled(element, cssText);
    if (text !== undefined) element.textContent = text;
    return element;
  }

  // ---------------------------------------------------------------------
  // Toast and connectivity notices (every page)
  // ---------------------------------------------------------------------

  const TOAST_STYLE =
    'position:fixed;left:50%;bottom:24px;transform:translateX(-50%);' +
    'z-index:2147483647;background:#2B1D3A;color:#fff;padding:10px 16px;' +
    'border-radius:10px;box-shadow:0 8px 24px rgba(0,0,0,.18);max-width:80vw;' +
    'pointer-events:none;' + FONT;

  // Shows a notice at the bottom centre; removed after `ms` milliseconds, or
  // kept until its holder removes it when `ms` is 0 or absent.
  function toast(text, ms) {
    const notice = make('div', TOAST_STYLE, text == null ? '' : String(text));
    (document.body || document.documentElement).appendChild(notice);
    if (typeof ms === 'number' && ms) setTimeout(() => notice.remove(), ms);
    return notice;
  }
  window.__quilloraToast = toast;

  let offlineNotice = null;
  window.addEventListener('offline', () => {
    if (offlineNotice && offlineNotice.isConnected) return;
    offlineNotice = toast('Sin conexión a internet. Lo que hagas no se guardará hasta que vuelva.', 0);
  });
  window.addEventListener('online', () => {
    if (offlineNotice) {
      offlineNotice.remove();
      offlineNotice = null;
    }
    toast('Conexión recuperada', 2500);
  });

  if (!onServiceHost) return;

  // ---------------------------------------------------------------------
  // Service pages: browser notifications, banner, conversation opening
  // ---------------------------------------------------------------------

  // In the application new-message notifications come from the shell; the
  // service is told that it may notify, and what it shows goes nowhere.
  if (window.__shellBridge) {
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

  function openConv(id, name) {
    invoke('open_conversation', { id: Number(id), title: name ? name : null });
  }

  const SVG_NS = 'http://www.w3.org/2000/svg';
  const ICON_PATHS = [
    'M13.5 6H5.25A2.25 2.25 0 0 0 3 8.25v10.5A2.25 2.25 0 0 0 5.25 21h10.5A2.25 2.25 0 0 0 18 18.75V10.5',
    'M7.5 16.5 21 3m0 0h-5.25M21 3v5.25',
  ];

  // The pop-out mark: a box with an arrow leaving it at the top right.
  function popIcon() {
    const svg = document.createElementNS(SVG_NS, 'svg');
    const attributes = {
      viewBox: '0 0 24 24', width: '18', height: '18', fill: 'none', stroke: 'currentColor',
      'stroke-width': '1.8', 'stroke-linecap': 'round', 'stroke-linejoin': 'round', 'aria-hidden': 'true',
    };
    for (const [name, value] of Object.entries(attributes)) svg.setAttribute(name, value);
    for (const d of ICON_PATHS) {
      const path = document.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', d);
      svg.appendChild(path);
    }
    return svg;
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
  window.__quilloraBanner = banner;

  // ---------------------------------------------------------------------
  // Conversation pop-out affordances
  // ---------------------------------------------------------------------

  const CONVERSATION_LINK = new RegExp(
    '^' + SERVICE_ORIGIN.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&') + '/admin/conversations/(\\d+)(?:$|[?#])'
  );

  function rowId(row) {
    return row.getAttribute('data-testid').replace(ROW_PREFIX, '');
  }

  function contactName(row) {
    const contact = row ? row.querySelector('.norva-inbox-contact') : null;
    return contact ? contact.textContent.trim() : null;
  }

  // The conversation an event's target belongs to: its row (preferred), or
  // else the one link around it; null when neither names one.
  function conversationAt(target) {
    if (!target || typeof target.closest !== 'function') return null;
    const row = target.closest('[data-testid^="' + ROW_PREFIX + '"]');
    if (row) return { id: rowId(row), name: contactName(row) };
    const link = target.closest('a[href]');
    const match = link ? CONVERSATION_LINK.exec(link.href) : null;
    return match ? { id: match[1], name: null } : null;
  }

  // Ctrl-, Cmd- or middle click on a conversation: its own window, before
  // the service's handlers see the click.
  function onModifiedClick(event) {
    const wanted = event.type === 'auxclick' ? event.button === 1 : event.metaKey || event.ctrlKey;
    if (!wanted) return;
    const conversation = conversationAt(event.target);
    if (!conversation) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    openConv(conversation.id, conversation.name);
  }
  document.addEventListener('click', onModifiedClick, true);
  document.addEventListener('auxclick', onModifiedClick, true);

  const MENU_STYLE =
    'z-index:2147483647;background:#fff;border:1px solid #F1E6DC;border-radius:10px;' +
    'box-shadow:0 10px 28px rgba(43,29,58,.18);padding:5px;min-width:210px;' + FONT;
  const MENU_ITEM_STYLE =
    'display:flex;align-items:center;gap:8px;width:100%;border:0;background:none;' +
    'padding:8px 10px;border-radius:7px;cursor:pointer;color:#2B1D3A;text-align:left;' + FONT;

  function closeMenu() {
    const menu = document.getElementById('qlr-menu');
    if (menu) menu.remove();
  }

  document.addEventListener(
    'contextmenu',
    (event) => {
      closeMenu();
      const conversation = conversationAt(event.target);
      if (!conversation) return;
      event.preventDefault();
      // Kept inside the window at the right and bottom edges.
      const left = Math.min(event.clientX, window.innerWidth - 230);
      const top = Math.min(event.clientY, window.innerHeight - 60);
      const menu = make('div', 'position:fixed;left:' + left + 'px;top:' + top + 'px;' + MENU_STYLE);
      menu.id = 'qlr-menu';
      const item = make('button', MENU_ITEM_STYLE);
      item.append(popIcon(), make('span', undefined, 'Abrir en ventana aparte'));
      item.addEventListener('mouseenter', () => (item.style.background = '#FBF4EC'));
      item.addEventListener('mouseleave', () => (item.style.background = 'none'));
      item.addEventListener('click', () => {
        closeMenu();
        openConv(conversation.id, conversation.name);
      });
      menu.appendChild(item);
      document.body.appendChild(menu);
    },
    true
  );
  window.addEventListener('click', closeMenu);
  window.addEventListener('blur', closeMenu);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeMenu();
  });

  const ROW_BUTTON_STYLE =
    'display:inline-flex;align-items:center;justify-content:center;width:30px;height:30px;' +
    'flex:none;align-self:center;border:0;border-radius:8px;background:none;color:#9A8FA3;' +
    'cursor:pointer;padding:0;';

  function isActivationKey(event) {
    return event.key === 'Enter' || event.key === ' ';
  }

  // A pop-out button at the end of every conversation row. A span, not a
  // button: the service's re-rendering never mistakes it for the row's star.
  function addRowButtons() {
    for (const row of document.querySelectorAll('.norva-inbox-row[data-testid^="' + ROW_PREFIX + '"]')) {
      if (row.querySelector('[data-qlr-row-pop]')) continue;
      const id = rowId(row);
      const button = make('span', ROW_BUTTON_STYLE);
      button.setAttribute('role', 'button');
      button.tabIndex = 0;
      button.setAttribute('data-qlr-row-pop', id);
      button.title = 'Abrir en ventana aparte';
      button.setAttribute('aria-label', 'Abrir en ventana aparte');
      button.appendChild(popIcon());
      button.addEventListener('mouseenter', () => {
        button.style.background = '#FBF4EC';
        button.style.color = '#FB5D52';
      });
      button.addEventListener('mouseleave', () => {
        button.style.background = 'none';
        button.style.color = '#9A8FA3';
      });
      const activate = (event) => {
        event.preventDefault();
        event.stopPropagation(); // the row's own click does not run
        openConv(id, contactName(row));
      };
      button.addEventListener('click', activate);
      button.addEventListener('keydown', (event) => {
        if (isActivationKey(event)) activate(event);
      });
      row.appendChild(button);
    }
  }

  function openConversationId() {
    const value = new URLSearchParams(location.search).get('conversation');
    return value && /^\d+$/.test(value) ? value : null;
  }

  // "Abrir en ventana" beside the service's own thread tools (main window).
  function addThreadButton() {
    if (window.__qlrWin !== 'main') return;
    const tools = document.querySelector('.norva-inbox-thread-tools');
    const builtWith = openConversationId();
    if (!tools || !builtWith || tools.querySelector('[data-qlr-popout]')) return;
    const button = document.createElement('span');
    button.setAttribute('role', 'button');
    button.tabIndex = 0;
    button.setAttribute('data-qlr-popout', builtWith);
    const serviceButton = tools.querySelector('button');
    if (serviceButton) button.className = serviceButton.className;
    styled(button, 'display:inline-flex;align-items:center;gap:6px;cursor:pointer;');
    button.append(popIcon(), make('span', undefined, 'Abrir en ventana'));
    button.title = 'Abrir esta conversación en una ventana aparte';
    const activate = () => {
      const selected = document.querySelector('.norva-inbox-row.is-selected');
      openConv(openConversationId() || builtWith, contactName(selected));
    };
    button.addEventListener('click', activate);
    button.addEventListener('keydown', (event) => {
      if (isActivationKey(event)) activate();
    });
    tools.appendChild(button);
  }

  const TIP_STYLE =
    'position:fixed;left:50%;bottom:24px;transform:translateX(-50%);z-index:2147483646;' +
    'width:min(460px,90vw);background:#2B1D3A;color:#fff;border-radius:14px;' +
    'box-shadow:0 12px 32px rgba(43,29,58,.28);padding:16px 18px;' + FONT;
  const TIP_BUTTON_STYLE =
    'margin-top:12px;border:0;border-radius:9px;padding:7px 14px;background:#FB5D52;' +
    'color:#fff;cursor:pointer;' + FONT + 'font-weight:600;';

  // Tells the main window's user once about conversation windows.
  function showTip() {
    if (window.__qlrWin !== 'main') return;
    let acknowledged;
    try {
      acknowledged = localStorage.getItem(TIP_KEY);
    } catch {
      return; // without storage the acknowledgement could not be kept
    }
    if (acknowledged) return;
    if (document.getElementById('qlr-tip')) return;
    if (!document.querySelector('[data-testid^="' + ROW_PREFIX + '"]')) return;

    const card = make('div', TIP_STYLE);
    card.id = 'qlr-tip';
    const heading = make('div', 'font-weight:700;margin-bottom:4px;', 'Nuevo: cada conversación en su propia ventana');
    const text = make('div', 'opacity:.85;font-size:13.5px;');
    const icon = make('span', 'display:inline-flex;vertical-align:middle;color:#FFB4AE;');
    icon.appendChild(popIcon());
    text.append(
      'Usa el botón ',
      icon,
      ' de cada conversación, o haz clic derecho sobre ella. ' +
        'Te avisaremos con una notificación cuando alguien te escriba.'
    );
    const button = make('button', TIP_BUTTON_STYLE, 'Entendido');
    button.addEventListener('click', () => {
      try {
        localStorage.setItem(TIP_KEY, '1');
      } catch {
        // shown again next time
      }
      card.remove();
    });
    card.append(heading, text, button);
    document.body.appendChild(card);
  }

  // The service re-renders its lists every few seconds and drops what was
  // added; every change puts it back. A refresh skips what is there, so its
  // own changes lead to one more pass that changes nothing.
  function refresh() {
    addRowButtons();
    addThreadButton();
    showTip();
  }

  function watchPage() {
    if (!document.body) return;
    new MutationObserver(refresh).observe(document.body, { childList: true, subtree: true });
    refresh();
  }
  if (document.body) watchPage();
  else document.addEventListener('DOMContentLoaded', watchPage);

  // ---------------------------------------------------------------------
  // Inbox poll, called by the shell in the main window
  // ---------------------------------------------------------------------

  const MAX_OLD_SEEN = 300;
  const MAX_ANNOUNCED = 3;
  let polling = false;

  function textOf(row, selector) {
    const element = row.querySelector(selector);
    return element ? element.textContent.trim() : '';
  }

  function rowRecord(row) {
    let text = textOf(row, '.norva-inbox-message');
    if (text.startsWith('«')) text = text.slice(1);
    if (text.endsWith('»')) text = text.slice(0, -1);
    return {
      id: row.getAttribute('data-testid').replace(ROW_PREFIX, ''),
      name: textOf(row, '.norva-inbox-contact') || 'Un candidato',
      text,
      unread: row.getAttribute('data-unread') === 'true',
      sig: textOf(row, '.norva-inbox-time') + '|' + text,
    };
  }

  // The stored seen map, or null (first run) when absent or unreadable.
  function readSeen() {
    const stored = localStorage.getItem(SEEN_KEY);
    if (stored == null) return null;
    try {
      const map = JSON.parse(stored);
      return map && typeof map === 'object' && !Array.isArray(map) ? map : null;
    } catch {
      return null;
    }
  }

  async function checkInbox() {
    const response = await fetch('/admin/conversations?filter=todas', {
      credentials: 'same-origin',
      cache: 'no-store',
      headers: { Accept: 'text/html' },
    });
    // A redirect away from the list means the session ended.
    if (!response.ok || !response.url.includes('/admin/conversations')) return;
    const page = new DOMParser().parseFromString(await response.text(), 'text/html');

    const counter = page.querySelector('[data-testid="inbox-filter-por-atender"]');
    const count = counter ? counter.getAttribute('data-count') : null;
    invoke('set_unread', { count: count ? Number(count) : 0 });

    const rows = Array.from(page.querySelectorAll('[data-testid^="' + ROW_PREFIX + '"]'), rowRecord);
    const seen = readSeen();
    if (seen) {
      const seenBefore = (row) => Object.prototype.hasOwnProperty.call(seen, row.id) && seen[row.id] === row.sig;
      const fresh = rows.filter((row) => row.unread && !seenBefore(row));
      for (const row of fresh.slice(0, MAX_ANNOUNCED)) {
        invoke('notify_message', { id: Number(row.id), name: row.name, text: row.text });
      }
      if (fresh.length > MAX_ANNOUNCED) {
        invoke('notify_message', {
          id: 0,
          name: fresh.length - MAX_ANNOUNCED + ' conversaciones más',
          text: 'Tienen respuestas nuevas',
        });
      }
    }

    // Old entries in key order (ascending ids), the last 300 kept, then the
    // current rows.
    const next = {};
    for (const key of Object.keys(seen || {}).slice(-MAX_OLD_SEEN)) next[key] = seen[key];
    for (const row of rows) next[row.id] = row.sig;
    localStorage.setItem(SEEN_KEY, JSON.stringify(next));
  }

  async function poll() {
    if (window.__qlrWin !== 'main' || polling) return;
    polling = true;
    try {
      await checkInbox();
    } catch {
      // the next call tries again
    } finally {
      polling = false;
    }
  }
  window.__quilloraPoll = poll;
})();
