// Ctrl-, Cmd- or middle click on a conversation opens it in its own window.
import { SERVICE_ORIGIN, openConv } from '../core.js';
import { ROW_SELECTOR, contactName, rowId } from '../markup.js';

const CONVERSATION_LINK = new RegExp(
  '^' + SERVICE_ORIGIN.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&') + '/admin/conversations/(\\d+)(?:$|[?#])'
);

// The conversation an event's target belongs to: its row (preferred), or
// else the one link around it; null when neither names one.
export function conversationAt(target) {
  if (!target || typeof target.closest !== 'function') return null;
  const row = target.closest(ROW_SELECTOR);
  if (row) return { id: rowId(row), name: contactName(row) };
  const link = target.closest('a[href]');
  const match = link ? CONVERSATION_LINK.exec(link.href) : null;
  return match ? { id: match[1], name: null } : null;
}

// Before the service's handlers see the click.
function onModifiedClick(event) {
  const wanted = event.type === 'auxclick' ? event.button === 1 : event.metaKey || event.ctrlKey;
  if (!wanted) return;
  const conversation = conversationAt(event.target);
  if (!conversation) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  openConv(conversation.id, conversation.name);
}

export function installModifiedClicks() {
  document.addEventListener('click', onModifiedClick, true);
  document.addEventListener('auxclick', onModifiedClick, true);
}
