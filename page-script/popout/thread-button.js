// "Abrir en ventana" beside the service's own thread tools (main window).
import { isActivationKey, make, openConv, styled } from '../core.js';
import { SELECTED_ROW_SELECTOR, THREAD_TOOLS_SELECTOR, contactName } from '../markup.js';
import { popIcon } from './icon.js';

export const THREAD_POP = 'data-qlr-popout';

function openConversationId() {
  const value = new URLSearchParams(location.search).get('conversation');
  return value && /^\d+$/.test(value) ? value : null;
}

export function addThreadButton() {
  if (window.__qlrWin !== 'main') return;
  const tools = document.querySelector(THREAD_TOOLS_SELECTOR);
  const builtWith = openConversationId();
  if (!tools || !builtWith || tools.querySelector('[' + THREAD_POP + ']')) return;
  const button = document.createElement('span');
  button.setAttribute('role', 'button');
  button.tabIndex = 0;
  button.setAttribute(THREAD_POP, builtWith);
  const serviceButton = tools.querySelector('button');
  if (serviceButton) button.className = serviceButton.className;
  styled(button, 'display:inline-flex;align-items:center;gap:6px;cursor:pointer;');
  button.append(popIcon(), make('span', undefined, 'Abrir en ventana'));
  button.title = 'Abrir esta conversación en una ventana aparte';
  const activate = () => {
    const selected = document.querySelector(SELECTED_ROW_SELECTOR);
    openConv(openConversationId() || builtWith, contactName(selected));
  };
  button.addEventListener('click', activate);
  button.addEventListener('keydown', (event) => {
    if (!isActivationKey(event)) return;
    event.preventDefault(); // Space would also scroll the page
    activate();
  });
  tools.appendChild(button);
}
