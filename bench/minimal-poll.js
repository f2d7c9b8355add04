// The least an inbox check can cost: the bare program runs this in its page
// and calls window.__minimalPoll from its UI every 20 s, as the real program
// calls its page's poll. A conditional request of the list; the body, when
// the list changed, is read and nothing more. The benchmark's floor for the
// idle and re-render figures.
(() => {
  let tag = null;
  window.__minimalPoll = () =>
    fetch('/admin/conversations?filter=todas', {
      cache: 'no-store',
      credentials: 'same-origin',
      headers: tag ? { 'If-None-Match': tag } : {},
    })
      .then((response) => {
        if (response.status === 304) return null;
        tag = response.headers.get('ETag');
        return response.text();
      })
      .catch(() => {});
})();
