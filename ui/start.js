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
  const retry = document.getElementById('retry');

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

  function showOffline() {
    box.classList.remove('loading');
    title.textContent = 'Sin conexión';
    offline.hidden = false;
  }

  async function tryOpen() {
    if (busy) return;
    busy = true;
    retry.disabled = true;
    let reachable;
    try {
      reachable = navigator.onLine !== false && (await probe());
    } catch {
      reachable = false;
    }
    busy = false;
    retry.disabled = false;

    if (reachable) {
      if (timer !== null) {
        clearInterval(timer);
        timer = null;
      }
      location.replace(destination());
      return;
    }
    showOffline();
    if (timer === null) timer = setInterval(tryOpen, RETRY_INTERVAL_MS);
  }

  retry.addEventListener('click', tryOpen);
  window.addEventListener('online', tryOpen);
  tryOpen();
})();
