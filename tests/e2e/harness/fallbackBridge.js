// Used only until shell/core/host_bridge.js exists: a minimal bridge with the same
// contract as the desktop shell's (window.__ZANDEL_HOST__ over the "zandel" message
// handler) and the link-opening rule.
(() => {
  if (window.__ZANDEL_HOST__) return;
  const transport = window.webkit.messageHandlers.zandel;
  const handlers = new Map(); // handler id -> { event, handler }
  let nextHandlerId = 1;

  const invoke = (cmd, args = {}) => transport.postMessage({ cmd, args });

  window.__ZANDEL_HOST__ = {
    invoke,
    listen(event, handler) {
      const id = nextHandlerId++;
      handlers.set(id, { event, handler });
      return invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: id });
    },
    __emit(event, payload) {
      for (const entry of handlers.values()) {
        if (entry.event === event) entry.handler({ event, payload });
      }
    },
  };

  const openable = /^(https?:\/\/|mailto:|tel:)/;
  document.addEventListener('click', (clickEvent) => {
    if (clickEvent.defaultPrevented) return;
    const start = clickEvent.target instanceof Element ? clickEvent.target : null;
    const anchor = start ? start.closest('a') : null;
    if (!anchor || anchor.getAttribute('target') !== '_blank') return;
    const href = anchor.getAttribute('href');
    if (!href || !openable.test(href)) return;
    clickEvent.preventDefault();
    invoke('plugin:shell|open', { path: href }).catch(() => {});
  });
})();
