// Error page: stands in for a page of the service that could not be reached.
// The program retries by itself; the button retries now. Either way the page
// of the service replaces this one, so it stays out of the window's history.
'use strict';

(() => {
  // Written in when the application is built.
  const SERVICE_ORIGIN = '__QUILLORA_SERVICE_ORIGIN__';

  const retry = document.getElementById('retry');

  // Only a page of the service itself is retried, and only from an error
  // page the program put up: its address carries the key written into this
  // page, which no other page can know.
  function failedAddress() {
    const query = new URLSearchParams(location.search);
    const address = query.get('u');
    const key = query.getAll('k');
    if (key.length !== 1 || key[0] !== retry.dataset.key || query.getAll('u').length !== 1) return null;
    return address && address.startsWith(SERVICE_ORIGIN + '/') ? address : null;
  }

  // Said once the page is there: a region filled as it appears is not read.
  const said = document.getElementById('said');
  setTimeout(() => {
    const line = document.getElementById('title').textContent + '. ' + document.getElementById('auto').textContent;
    said.replaceChildren(document.createTextNode(line));
  }, 250);

  const address = failedAddress();
  if (!address) {
    retry.hidden = true;
    return;
  }
  retry.addEventListener('click', () => {
    retry.disabled = true;
    location.replace(address);
  });
})();
