// What every part of the page script shares: the service's origin, whether
// this document is the service's, the command bridge and element helpers.

// Written in when the application is built.
export const SERVICE_ORIGIN = '__QUILLORA_SERVICE_ORIGIN__';

export function originOf(address) {
  try {
    return new URL(address).origin;
  } catch {
    return null;
  }
}

export const SERVICE = originOf(SERVICE_ORIGIN);

// Whether this document is the service's own: scheme, host and port. Another
// port of its host (or plain http there) is someone else's page.
export function onServicePage() {
  return location.origin === SERVICE;
}

// Once per service page: true for the first run only, so a second run adds
// nothing.
export function claimPage() {
  if (window.__quilloraDesktop === true) return false;
  window.__quilloraDesktop = true;
  return true;
}

// The palette's coral and faint text, darkened to read as normal text: white
// on the coral, and the faint text on white and on the cream, are 4.5:1.
export const CORAL = '#CB4B42';
export const HINT = '#766D7D';

export const FONT = "font:500 14px/1.4 system-ui,-apple-system,'Segoe UI',sans-serif;";

// Sends a command without waiting; a refused or failed command never
// reaches the page.
export function invoke(command, args) {
  const bridge = window.__shellBridge;
  if (!bridge) return;
  try {
    const result = bridge.invoke(command, args);
    if (result && typeof result.catch === 'function') result.catch(() => {});
  } catch {
    // dropped like a rejection
  }
}

export function openConv(id, name) {
  invoke('open_conversation', { id: Number(id), title: name ? name : null });
}

// Replaces the whole inline style text of an element.
export function styled(element, cssText) {
  element.style.cssText = cssText;
  return element;
}

export function make(tag, cssText, text) {
  const element = document.createElement(tag);
  if (cssText !== undefined) styled(element, cssText);
  if (text !== undefined) element.textContent = text;
  return element;
}

export function isActivationKey(event) {
  return event.key === 'Enter' || event.key === ' ';
}
