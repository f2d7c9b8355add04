// Tells the main window's user once about conversation windows.
import { FONT, make } from '../core.js';
import { ROW_SELECTOR } from '../markup.js';
import { popIcon } from './icon.js';

const TIP_KEY = 'quillora-desktop:tip-ventanas';
const TIP_STYLE =
  'position:fixed;left:50%;bottom:24px;transform:translateX(-50%);z-index:2147483646;' +
  'width:min(460px,90vw);background:#2B1D3A;color:#fff;border-radius:14px;' +
  'box-shadow:0 12px 32px rgba(43,29,58,.28);padding:16px 18px;' + FONT;
const TIP_BUTTON_STYLE =
  'margin-top:12px;border:0;border-radius:9px;padding:7px 14px;background:#FB5D52;' +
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
