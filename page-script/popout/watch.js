// Keeps the pop-out affordances on the page while the service re-renders.
import { LIST_ROW_SELECTOR } from '../markup.js';
import { ROW_POP, decorateRow, decorateRows, installRowButtonSheet, restoreRowButtonFocus } from './row-buttons.js';
import { THREAD_POP, addThreadButton } from './thread-button.js';
import { showTip } from './tip.js';

function isOurs(element) {
  return element.hasAttribute(ROW_POP) || element.hasAttribute(THREAD_POP) || element.id.startsWith('qlr-');
}

// A row, or the rows inside an element; what this script added itself is
// passed over.
function decorateWithin(element) {
  if (element.matches(LIST_ROW_SELECTOR)) decorateRow(element);
  else if (element.firstElementChild && !isOurs(element)) {
    for (const row of element.querySelectorAll(LIST_ROW_SELECTOR)) decorateRow(row);
  }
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
    restoreRowButtonFocus();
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
  decorateRows();
  addThreadButton();
  showTip();
  new MutationObserver(onMutations).observe(document, WATCHED);
}

export function installWatch() {
  if (document.readyState === 'complete') watchPage();
  else window.addEventListener('load', watchPage, { once: true });
}
