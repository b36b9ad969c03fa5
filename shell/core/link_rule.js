// Link-opening rule: a click inside an <a target="_blank"> whose href
// attribute begins with http://, https://, mailto: or tel: opens that
// address through the host (plugin:shell|open) instead of navigating.
// Needs window.__ZANDEL_HOST__ (host_bridge.js) at click time. Safe to run
// more than once.
(function () {
  'use strict';
  if (window.__ZANDEL_LINK_RULE__) {
    return;
  }
  Object.defineProperty(window, '__ZANDEL_LINK_RULE__', { value: true });

  var allowed = /^(https?:\/\/|mailto:|tel:)/;

  // Bubble phase on the document: a page handler that already took care of
  // the click (and prevented it) wins.
  document.addEventListener('click', function (event) {
    if (event.defaultPrevented) {
      return;
    }
    var node = event.target;
    var anchor = node && node.closest ? node.closest('a') : null;
    if (!anchor) {
      return;
    }
    var href = anchor.getAttribute('href');
    if (!href || !allowed.test(href) || anchor.getAttribute('target') !== '_blank') {
      return;
    }
    event.preventDefault();
    var host = window.__ZANDEL_HOST__;
    if (host) {
      host.invoke('plugin:shell|open', { path: href }).catch(function () {});
    }
  });
})();
