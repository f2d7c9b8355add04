// The service's own markup, as the script reads it: every selector of the
// service's pages lives here.

export const ROW_PREFIX = 'conversation-row-';
export const ROW_SELECTOR = '[data-testid^="' + ROW_PREFIX + '"]';
export const LIST_ROW_SELECTOR = '.norva-inbox-row' + ROW_SELECTOR;
export const SELECTED_ROW_SELECTOR = '.norva-inbox-row.is-selected';
export const CONTACT_SELECTOR = '.norva-inbox-contact';
export const MESSAGE_SELECTOR = '.norva-inbox-message';
export const TIME_SELECTOR = '.norva-inbox-time';
export const THREAD_TOOLS_SELECTOR = '.norva-inbox-thread-tools';
export const COUNT_SELECTOR = '[data-testid="inbox-filter-por-atender"]';
// The start of a row's start tag in the list's markup.
export const ROW_MARK = 'data-testid="' + ROW_PREFIX;

export const LIST_PATH = '/admin/conversations';

export function rowId(row) {
  return row.getAttribute('data-testid').replace(ROW_PREFIX, '');
}

export function contactName(row) {
  const contact = row ? row.querySelector(CONTACT_SELECTOR) : null;
  return contact ? contact.textContent.trim() : null;
}
