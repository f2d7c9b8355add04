// A pop-out button at the end of every conversation row of the list.
import { CORAL, HINT, isActivationKey, openConv } from '../core.js';
import { LIST_ROW_SELECTOR, ROW_SELECTOR, contactName, rowId } from '../markup.js';
import { ICON_PATHS } from './icon.js';

// The row button's whole look, in one sheet instead of inline styles: a
// copied element with no style of its own costs the page next to nothing.
const ROW_BUTTON_LOOK =
  'display:inline-flex;align-items:center;justify-content:center;width:30px;height:30px;' +
  'flex:none;align-self:center;border:0;border-radius:8px;color:' + HINT + ';cursor:pointer;padding:0;' +
  'background-color:transparent;background-position:center;background-size:18px 18px;background-repeat:no-repeat;';
export const ROW_POP = 'data-qlr-row-pop';

function important(declarations) {
  return declarations.replace(/;/g, '!important;');
}

// What every row button shares: its look and its icon, two images (faint,
// and coral under the pointer or the keyboard's focus) instead of a vector
// element in every row.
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
const ROW_BUTTON_TINTED = important(
  'background-color:#FBF4EC;color:' + CORAL + ';background-image:' + iconUrl(CORAL) + ';'
);
const ROW_BUTTON_SHEET =
  '[' + ROW_POP + ']{' + important(ROW_BUTTON_LOOK + 'background-image:' + iconUrl(HINT) + ';') + '}' +
  '[' + ROW_POP + ']:hover{' + ROW_BUTTON_TINTED + '}' +
  '[' + ROW_POP + ']:focus-visible{' + ROW_BUTTON_TINTED +
  important('outline:2px solid ' + CORAL + ';outline-offset:1px;') + '}';

export function installRowButtonSheet() {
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

// A button copied from one prepared span that has its other attributes. A
// span, not a button: the service's re-rendering never mistakes it for the
// row's star.
let rowButtonModel = null;
function newRowButton(id) {
  if (!rowButtonModel) {
    rowButtonModel = document.createElement('span');
    rowButtonModel.setAttribute('role', 'button');
    rowButtonModel.tabIndex = 0;
    rowButtonModel.title = 'Abrir en ventana aparte';
  }
  const button = rowButtonModel.cloneNode(false);
  button.setAttribute(ROW_POP, id);
  return button;
}

const ROW_BUTTON_NAME = 'Abrir en ventana aparte';

// What a screen reader says for the button of `row`: the action and whom.
export function rowButtonName(row) {
  const name = contactName(row);
  return name ? ROW_BUTTON_NAME + ': ' + name : ROW_BUTTON_NAME;
}

function nameButton(button, row) {
  const label = rowButtonName(row);
  if (button.getAttribute('aria-label') !== label) button.setAttribute('aria-label', label);
}

// Gives a row its one button, named after the row's conversation. A row
// the page reuses or copies for another conversation keeps its button,
// renamed; a click reads the row anyway, so it opens what the row shows.
export function decorateRow(row) {
  const id = rowId(row);
  for (let child = row.lastElementChild; child; child = child.previousElementSibling) {
    if (child.hasAttribute(ROW_POP)) {
      if (child.getAttribute(ROW_POP) !== id) child.setAttribute(ROW_POP, id);
      nameButton(child, row);
      return;
    }
  }
  const button = newRowButton(id);
  nameButton(button, row);
  row.appendChild(button);
}

// The row button that has the keyboard's focus. When the service re-renders
// the list, the focused button goes with its row: focus then moves to the
// new button of the same conversation instead of falling to the page.
let focusedButton = null;

function onFocusIn(event) {
  const target = event.target;
  focusedButton = target instanceof Element && target.hasAttribute(ROW_POP) ? target : null;
}

function onFocusOut(event) {
  const button = event.target;
  if (button !== focusedButton) return;
  // Still in the page afterwards: the user moved on. A button taken out with
  // its row (the engine may say so while taking it out) is not connected then.
  setTimeout(() => {
    if (focusedButton === button && button.isConnected && document.activeElement !== button) focusedButton = null;
  });
}

export function restoreRowButtonFocus() {
  const lost = focusedButton;
  if (!lost || lost.isConnected) return;
  focusedButton = null;
  const active = document.activeElement;
  if (active && active !== document.body && active !== document.documentElement) return;
  const id = lost.getAttribute(ROW_POP);
  for (const button of document.querySelectorAll('[' + ROW_POP + '="' + CSS.escape(id) + '"]')) {
    if (button.closest(LIST_ROW_SELECTOR)) {
      button.focus({ preventScroll: true });
      return;
    }
  }
}

export function decorateRows() {
  for (const row of document.querySelectorAll(LIST_ROW_SELECTOR)) decorateRow(row);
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

export function installRowButtonClicks() {
  document.addEventListener('click', onRowButton, true);
  document.addEventListener('keydown', onRowButton, true);
  document.addEventListener('focusin', onFocusIn, true);
  document.addEventListener('focusout', onFocusOut, true);
}
