// Start page: waits until the service answers, then replaces itself with the
// service's admin page (or with the page of the service named by `next`).
'use strict';

(() => {
  // Written in when the application is built.
  const SERVICE_ORIGIN = '__QUILLORA_SERVICE_ORIGIN__';
  const HOME = SERVICE_ORIGIN + '/admin';
  const PROBE_TIMEOUT_MS = 6000;
  const RETRY_INTERVAL_MS = 5000;

  let timer = null; // the one retry interval, started by the first failure
  let busy = false; // an attempt is running

  const box = document.getElementById('box');
  const title = document.getElementById('title');
  const offline = document.getElementById('offline');
  const line = document.getElementById('line');
  const hint = document.getElementById('hint');
  const retry = document.getElementById('retry');
  const said = document.getElementById('said');

  // What the page says when the service cannot be opened: the machine has no
  // network, or it has one and the service does not answer.
  const NO_NETWORK = {
    title: 'Sin conexión',
    line: 'No hay conexión a internet. En cuanto vuelva, Quillora se abre sola.',
    hint: true,
  };
  const NO_SERVICE = {
    title: 'No se puede conectar con el servicio',
    line: 'Quillora lo vuelve a intentar sola; en cuanto el servicio responda, la página se abre de nuevo.',
    hint: false,
  };
  let shown = null;

  // Any answer, whatever its status, means the service can be reached; the
  // opaque response is never read.
  async function probe() {
    const controller = new AbortController();
    const abortTimer = setTimeout(() => controller.abort(), PROBE_TIMEOUT_MS);
    try {
      await fetch(SERVICE_ORIGIN + '/favicon.svg?ping=' + Date.now(), {
        mode: 'no-cors',
        cache: 'no-store',
        signal: controller.signal,
      });
      return true;
    } catch {
      return false;
    } finally {
      clearTimeout(abortTimer);
    }
  }

  // Only a page of the service itself may be named by `next`.
  function destination() {
    const next = new URLSearchParams(location.search).get('next');
    if (next && next.startsWith(SERVICE_ORIGIN + '/')) return next;
    return HOME;
  }

  // Shown and said once per change, not at every attempt.
  function showUnreachable(state) {
    box.classList.remove('loading');
    offline.hidden = false;
    if (shown === state) return;
    shown = state;
    title.textContent = state.title;
    line.textContent = state.line;
    hint.hidden = !state.hint;
    said.replaceChildren(document.createTextNode(state.title + '. ' + state.line));
  }

  // The button is never disabled, so the focus stays on it: a click during
  // an attempt is dropped. Only an attempt the user asked for marks it busy
  // (an automatic one every 5 s would be read out each time).
  async function tryOpen(userAsked) {
    if (busy) return;
    busy = true;
    if (userAsked) retry.setAttribute('aria-disabled', 'true');
    const networkUp = navigator.onLine !== false;
    let reachable;
    try {
      reachable = networkUp && (await probe());
    } catch {
      reachable = false;
    }
    busy = false;
    retry.removeAttribute('aria-disabled');

    if (reachable) {
      if (timer !== null) {
        clearInterval(timer);
        timer = null;
      }
      location.replace(destination());
      return;
    }
    showUnreachable(networkUp && navigator.onLine !== false ? NO_SERVICE : NO_NETWORK);
    if (timer === null) timer = setInterval(() => tryOpen(false), RETRY_INTERVAL_MS);
  }

  retry.addEventListener('click', () => tryOpen(true));
  window.addEventListener('online', () => tryOpen(false));
  tryOpen(false);
})();
