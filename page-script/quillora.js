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
  // Any click closes the menu, also one that a listener of this script or of
  // the page stops on its way: the window sees it first.
  window.addEventListener('click', closeMenu, true);
  window.addEventListener('auxclick', (event) => event.button === 1 && closeMenu(), true);
  window.addEventListener('blur', closeMenu);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeMenu();
  });

  // The row button's whole look, in one sheet instead of inline styles: a
  // copied element with no style of its own costs the page next to nothing.
  const ROW_BUTTON_LOOK =
    'display:inline-flex;align-items:center;justify-content:center;width:30px;height:30px;' +
    'flex:none;align-self:center;border:0;border-radius:8px;color:#9A8FA3;cursor:pointer;padding:0;' +
    'background-color:transparent;background-position:center;background-size:18px 18px;background-repeat:no-repeat;';
  const ROW_POP = 'data-qlr-row-pop';
  const ROW_SELECTOR = '[data-testid^="' + ROW_PREFIX + '"]';
  const LIST_ROW_SELECTOR = '.norva-inbox-row' + ROW_SELECTOR;

  function important(declarations) {
    return declarations.replace(/;/g, '!important;');
  }

  // What every row button shares: its look and its icon, two images (faint,
  // and coral under the pointer) instead of a vector element in every row.
  // The sheet is adopted by the document, so a page that replaces its head or
  // body keeps it.
  function iconUrl(colour) {
    const svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' width='18' height='18' fill='none' " +
      "stroke='" + colour + "' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'>" +
      ICON_PATHS.map((d) => "<path d='" + d + "'/>").join('') +
      '</svg>';
    return 'url("data:image/svg+xml,' + encodeURIComponent(svg) + '")';
  }
  const ROW_BUTTON_SHEET =
    '[' + ROW_POP + ']{' + important(ROW_BUTTON_LOOK + 'background-image:' + iconUrl('#9A8FA3') + ';') + '}' +
    '[' + ROW_POP + ']:hover{' +
    important('background-color:#FBF4EC;color:#FB5D52;background-image:' + iconUrl('#FB5D52') + ';') + '}';

  function installRowButtonSheet() {
    try {
      const sheet = new CSSStyleSheet();
      sheet.replaceSync(ROW_BUTTON_SHEET);
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    } catch {
      const style = document.createElement('style');
      style.textContent = ROW_BUTTON_SHEET;
      document.documentElement.appendChild(style);
    }
  }

  function isActivationKey(event) {
    return event.key === 'Enter' || event.key === ' ';
  }

  // A pop-out button at the end of a conversation row, copied from one
  // prepared span that has its other attributes. A span, not a button: the
  // service's re-rendering never mistakes it for the row's star.
  let rowButtonModel = null;
  function newRowButton(id) {
    if (!rowButtonModel) {
      rowButtonModel = document.createElement('span');
      rowButtonModel.setAttribute('role', 'button');
      rowButtonModel.tabIndex = 0;
      rowButtonModel.title = 'Abrir en ventana aparte';
      rowButtonModel.setAttribute('aria-label', 'Abrir en ventana aparte');
    }
    const button = rowButtonModel.cloneNode(false);
    button.setAttribute(ROW_POP, id);
    return button;
  }

  // Gives a row its one button, named after the row's conversation. A row
  // the page reuses or copies for another conversation keeps its button,
  // renamed; a click reads the row anyway, so it opens what the row shows.
  function decorateRow(row) {
    const id = rowId(row);
    for (let child = row.lastElementChild; child; child = child.previousElementSibling) {
      if (child.hasAttribute(ROW_POP)) {
        if (child.getAttribute(ROW_POP) !== id) child.setAttribute(ROW_POP, id);
        return;
      }
    }
    row.appendChild(newRowButton(id));
  }

  // A row, or the rows inside an element; what this script added itself is
  // passed over.
  function decorateWithin(element) {
    if (element.matches(LIST_ROW_SELECTOR)) decorateRow(element);
    else if (element.firstElementChild && !isOurs(element)) {
      for (const row of element.querySelectorAll(LIST_ROW_SELECTOR)) decorateRow(row);
    }
  }

  // One listener for every row button, present and future: the conversation
  // is the row's at the moment of the click, so reused and copied rows open
  // what they show.
  function onRowButton(event) {
    if (event.type === 'keydown' && !isActivationKey(event)) return;
    const target = event.target;
    const button = target && typeof target.closest === 'function' ? target.closest('[' + ROW_POP + ']') : null;
    if (!button) return;
    event.preventDefault();
    event.stopPropagation(); // the row's own click does not run
    const row = button.closest(ROW_SELECTOR);
    if (row) openConv(rowId(row), contactName(row));
  }
  document.addEventListener('click', onRowButton, true);
  document.addEventListener('keydown', onRowButton, true);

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
  let tipAcknowledged = false; // once seen, storage is not read again
  function showTip() {
    if (window.__qlrWin !== 'main' || tipAcknowledged) return;
    if (document.getElementById('qlr-tip')) return;
    try {
      tipAcknowledged = Boolean(localStorage.getItem(TIP_KEY));
    } catch {
      return; // without storage the acknowledgement could not be kept
    }
    if (tipAcknowledged) return;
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

  function isOurs(element) {
    return element.hasAttribute(ROW_POP) || element.hasAttribute('data-qlr-popout') || element.id.startsWith('qlr-');
  }

  // The service re-renders its lists every few seconds and drops what was
  // added. The observer looks only at what changed: rows added (or whose id
  // or class changed) get their button, a row that lost its button gets it
  // back. It stops watching while it decorates, so that its own thousand
  // insertions make no records to create and pass over again.
  const WATCHED = {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ['data-testid', 'class'],
  };

  function onMutations(records, observer) {
    observer.disconnect();
    try {
      for (const record of records) {
        const target = record.target;
        if (record.type === 'attributes') {
          decorateWithin(target);
          continue;
        }
        for (const node of record.addedNodes) {
          if (node.nodeType === Node.ELEMENT_NODE) decorateWithin(node);
        }
        if (record.removedNodes.length && target.nodeType === Node.ELEMENT_NODE && target.matches(LIST_ROW_SELECTOR)) {
          decorateRow(target);
        }
      }
      addThreadButton();
      showTip();
    } finally {
      observer.observe(document, WATCHED);
    }
  }

  // After the page has loaded, out of its way: every row at once, then the
  // observer, which watches the whole document so that a replaced body is
  // followed too.
  function watchPage() {
    installRowButtonSheet();
    for (const row of document.querySelectorAll(LIST_ROW_SELECTOR)) decorateRow(row);
    addThreadButton();
    showTip();
    new MutationObserver(onMutations).observe(document, WATCHED);
  }
  if (document.readyState === 'complete') watchPage();
  else window.addEventListener('load', watchPage, { once: true });

  // ---------------------------------------------------------------------
  // Inbox poll, called by the shell in the main window
  // ---------------------------------------------------------------------

  const MAX_OLD_SEEN = 300;
  const MAX_ANNOUNCED = 3;
  // A whole request, body included, ends well before the next call is due.
  const POLL_LIMIT_MS = 10000;
  const LIST_PATH = '/admin/conversations';
  const SERVICE = originOf(SERVICE_ORIGIN);
  // From the service origin, never the document's base address: a page's
  // <base> must not send the poll, with the session, elsewhere.
  const LIST_URL = SERVICE + LIST_PATH + '?filter=todas';
  const COUNT_SELECTOR = '[data-testid="inbox-filter-por-atender"]';
  // Polls in a row that could not read the list before the shell is told:
  // one lost request is no outage.
  const FAILURES_TOLD = 3;
  const ROW_MARK = 'data-testid="' + ROW_PREFIX;

  function originOf(address) {
    try {
      return new URL(address).origin;
    } catch {
      return null;
    }
  }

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
  // Polls in a row that could not read the list (network, time limit, a
  // server error, a page that is not the list).
  let failures = 0;
  // The rows last read, by id: the markup of each and its record.
  let rowsById = new Map();
  // Whether a row's markup read alone gives what the whole page gives, as
  // checked on this document's first list; null until then.
  let rowsAloneAgree = null;

  function textOf(row, selector) {
    const element = row.querySelector(selector);
    return element ? element.textContent.trim() : '';
  }

  function rowRecord(row) {
    let text = textOf(row, '.norva-inbox-message');
    if (text.startsWith('«')) text = text.slice(1);
    if (text.endsWith('»')) text = text.slice(0, -1);
    return {
      id: rowId(row),
      name: textOf(row, '.norva-inbox-contact') || 'Un candidato',
      text,
      unread: row.getAttribute('data-unread') === 'true',
      sig: textOf(row, '.norva-inbox-time') + '|' + text,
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
    if (!counter) return null;
    return { count: countOf(counter), rows: Array.from(page.querySelectorAll(ROW_SELECTOR), rowRecord) };
  }

  // Where each row's markup starts (the "<" of its start tag) and its id, or
  // null when a row mark stands outside a start tag (in a text, say).
  function rowPieces(text) {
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

  // The list read row by row: the count from the markup before the first
  // row; a row whose markup is the same as at the last poll keeps its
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
      else if (++toParse > 50) return null;
    }
    for (const piece of pieces) {
      if (!piece.record && !(piece.record = recordAlone(piece.markup))) return null;
    }
    return { count, rows: pieces.map((piece) => piece.record) };
  }

  const ROWS_CHECKED = 20;

  function remember(pieces, rows) {
    rowsById = new Map(pieces.map((piece, i) => [piece.id, { markup: piece.markup, record: rows[i] }]));
  }

  function readList(text) {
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

  const DECIMAL_ID = /^\d+$/;

  // The stored seen map as { map, whole }, or null (first run) when absent,
  // not a map, or unreadable. Only conversation ids (decimal digits) with a
  // text signature are kept: any other key, such as "__proto__", is dropped
  // here, and `whole` is false so that the map is written back without it.
  function readStoredSeen() {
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

  function storeSeen(map) {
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

  function highestIds(ids, count) {
    if (ids.length <= count) return ids;
    const keyed = ids.map((id) => {
      const digits = DECIMAL_ID.test(id);
      return { id, digits: digits ? 1 : 0, value: digits ? id.replace(/^0+(?=\d)/, '') : id };
    });
    return keyed.sort(idOrder).slice(-count).map((k) => k.id);
  }

  // The old entries with the 300 highest ids, then every current row.
  function nextSeen(old, rows) {
    const next = new Map();
    if (old) for (const id of highestIds([...old.keys()], MAX_OLD_SEEN)) next.set(id, old.get(id));
    for (const row of rows) if (DECIMAL_ID.test(row.id)) next.set(row.id, row.sig);
    return next;
  }

  function sameMap(a, b) {
    if (!a || a.size !== b.size) return false;
    for (const [id, sig] of b) if (a.get(id) !== sig) return false;
    return true;
  }

  // Notes the rows in the seen map, and only then announces what is fresh:
  // a reply that could not be stored is still remembered by this document.
  function takeNote(rows) {
    const read = documentSeen ? null : readStoredSeen();
    const seen = documentSeen || (read && read.map);
    const stored = documentSeen ? seenStored : read !== null && read.whole;
    // A row without a conversation id can be neither announced nor noted.
    const fresh = seen ? rows.filter((row) => row.unread && DECIMAL_ID.test(row.id) && seen.get(row.id) !== row.sig) : [];
    const next = nextSeen(seen, rows);
    seenStored = stored && sameMap(seen, next) ? true : storeSeen(next);
    documentSeen = next;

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
        invoke('set_unread', { count: lastCount });
        if (!seenStored) seenStored = storeSeen(documentSeen);
        return READ;
      }
      if (!response.ok) return FAILED;
      const version = versionOf(response);
      const text = await response.text();
      if (call !== inFlight) return FAILED;
      const list = readList(text);
      if (!list) return FAILED;
      invoke('set_unread', { count: list.count });
      takeNote(list.rows);
      lastVersion = version;
      lastCount = list.count;
      return READ;
    } finally {
      clearTimeout(timer);
    }
  }

  // Tells the shell when the inbox cannot be counted: at once when the
  // session has ended (the service answers with its login page), and after
  // a few polls in a row that read nothing. A list read tells it by its count.
  function report(outcome) {
    if (outcome === READ) {
      failures = 0;
    } else if (outcome === SESSION_ENDED) {
      failures = 0;
      invoke('set_inbox_state', { state: 'session_ended' });
    } else if (++failures >= FAILURES_TOLD) {
      invoke('set_inbox_state', { state: 'unreachable' });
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
  window.__quilloraPoll = poll;
})();
