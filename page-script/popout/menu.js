// The context menu of a conversation: "Abrir en ventana aparte".
import { FONT, make, openConv } from '../core.js';
import { conversationAt } from './clicks.js';
import { popIcon } from './icon.js';

const MENU_STYLE =
  'z-index:2147483647;background:#fff;border:1px solid #F1E6DC;border-radius:10px;' +
  'box-shadow:0 10px 28px rgba(43,29,58,.18);padding:5px;min-width:210px;' + FONT;
const MENU_ITEM_STYLE =
  'display:flex;align-items:center;gap:8px;width:100%;border:0;background:none;' +
  'padding:8px 10px;border-radius:7px;cursor:pointer;color:#2B1D3A;text-align:left;' + FONT;

// Where the keyboard's focus was when the menu opened.
let focusBefore = null;

function closeMenu() {
  const menu = document.getElementById('qlr-menu');
  if (!menu) return;
  const hadFocus = menu.contains(document.activeElement);
  menu.remove();
  // Focus goes back where it was, never into nothing.
  if (hadFocus && focusBefore && focusBefore.isConnected) focusBefore.focus({ preventScroll: true });
  focusBefore = null;
}

function onContextMenu(event) {
  closeMenu();
  const conversation = conversationAt(event.target);
  if (!conversation) return;
  event.preventDefault();
  // Kept inside the window at the right and bottom edges.
  const left = Math.min(event.clientX, window.innerWidth - 230);
  const top = Math.min(event.clientY, window.innerHeight - 60);
  const menu = make('div', 'position:fixed;left:' + left + 'px;top:' + top + 'px;' + MENU_STYLE);
  menu.id = 'qlr-menu';
  menu.setAttribute('role', 'menu');
  menu.setAttribute('aria-label', conversation.name || 'Conversación');
  const item = make('button', MENU_ITEM_STYLE);
  item.setAttribute('role', 'menuitem');
  item.tabIndex = -1;
  item.append(popIcon(), make('span', undefined, 'Abrir en ventana aparte'));
  const tint = (on) => (item.style.background = on ? '#FBF4EC' : 'none');
  item.addEventListener('mouseenter', () => tint(true));
  item.addEventListener('mouseleave', () => tint(false));
  item.addEventListener('focus', () => tint(true));
  item.addEventListener('blur', () => tint(false));
  // Tab leaves the menu, which then closes.
  menu.addEventListener('focusout', (event) => {
    if (menu.contains(event.relatedTarget)) return;
    setTimeout(() => menu.isConnected && !menu.contains(document.activeElement) && closeMenu());
  });
  item.addEventListener('click', () => {
    closeMenu();
    openConv(conversation.id, conversation.name);
  });
  menu.appendChild(item);
  focusBefore = document.activeElement;
  document.body.appendChild(menu);
  item.focus({ preventScroll: true });
}

export function installMenu() {
  document.addEventListener('contextmenu', onContextMenu, true);
  // Any click closes the menu, also one that a listener of this script or of
  // the page stops on its way: the window sees it first.
  window.addEventListener('click', closeMenu, true);
  window.addEventListener('auxclick', (event) => event.button === 1 && closeMenu(), true);
  window.addEventListener('blur', closeMenu);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeMenu();
  });
}
