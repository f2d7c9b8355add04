// Tells the main window's user once about conversation windows.
import { CORAL, FONT, make } from '../core.js';
import { ROW_SELECTOR } from '../markup.js';
import { popIcon } from './icon.js';

const TIP_KEY = 'quillora-desktop:tip-ventanas';
const TIP_STYLE =
  'position:fixed;left:50%;bottom:24px;transform:translateX(-50%);z-index:2147483646;' +
  'width:min(460px,90vw);background:#2B1D3A;color:#fff;border-radius:14px;' +
  'box-shadow:0 12px 32px rgba(43,29,58,.28);padding:16px 18px;' + FONT;
const TIP_BUTTON_STYLE =
  'margin-top:12px;border:0;border-radius:9px;padding:7px 14px;background:' + CORAL + ';' +
  'color:#fff;cursor:pointer;' + FONT + 'font-weight:600;';

let tipAcknowledged = false; // once seen, storage is not read again
export function showTip() {
  if (window.__qlrWin !== 'main' || tipAcknowledged) return;
  if (document.getElementById('qlr-tip')) return;
  try {
    tipAcknowledged = Boolean(localStorage.getItem(TIP_KEY));
  } catch {
    return; // without storage the acknowledgement could not be kept
  }
  if (tipAcknowledged) return;
  if (!document.querySelector(ROW_SELECTOR)) return;

  // Early in the tab order, named by its heading.
  const card = make('div', TIP_STYLE);
  card.id = 'qlr-tip';
  card.setAttribute('role', 'region');
  card.setAttribute('aria-labelledby', 'qlr-tip-heading');
  const heading = make('div', 'font-weight:700;margin-bottom:4px;', 'Nuevo: cada conversación en su propia ventana');
  heading.id = 'qlr-tip-heading';
  const text = make('div', 'opacity:.85;font-size:13.5px;');
  // The icon, said in words: the name of the buttons that show it.
  const icon = make('span', 'display:inline-flex;vertical-align:middle;color:#FFB4AE;');
  icon.setAttribute('role', 'img');
  icon.setAttribute('aria-label', '«Abrir en ventana aparte»');
  icon.appendChild(popIcon());
  text.append(
    'Usa el botón ',
    icon,
    ' de cada conversación, o haz clic derecho sobre ella. ' +
      'Te avisaremos con una notificación cuando alguien te escriba.'
  );
  const button = make('button', TIP_BUTTON_STYLE, 'Entendido');
  const acknowledge = () => {
    try {
      localStorage.setItem(TIP_KEY, '1');
    } catch {
      // shown again next time
    }
    card.remove();
  };
  button.addEventListener('click', acknowledge);
  card.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation();
    acknowledge();
  });
  card.append(heading, text, button);
  document.body.insertBefore(card, document.body.firstChild);
}
