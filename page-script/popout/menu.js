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

function closeMenu() {
  const menu = document.getElementById('qlr-menu');
  if (menu) menu.remove();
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
