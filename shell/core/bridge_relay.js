// The host end of the page bridge inside the web view: runs in an isolated
// script world of the top frame, the only place where the host's "zandel"
// message handler exists, so no other frame and no page script can post to
// the host directly. It takes the "zandel-host-request" events of
// host_bridge.js, checks for every request that it runs in the top frame of
// a page on an app origin, posts the request's JSON text to the host and
// answers with a "zandel-host-reply" event.
//
// This file is a function expression: the host calls it with the list of
// app origins.
(function (appOrigins) {
  'use strict';
  function reply(id, outcome) {
    outcome.id = id;
    window.dispatchEvent(new CustomEvent('zandel-host-reply', { detail: JSON.stringify(outcome) }));
  }
  window.addEventListener('zandel-host-request', function (event) {
    var request;
    try {
      request = JSON.parse(String(event.detail));
    } catch (e) {
      return;
    }
    if (!request || typeof request.id !== 'number' || typeof request.message !== 'string') {
      return;
    }
    event.preventDefault();
    if (window.top !== window || appOrigins.indexOf(window.location.origin) === -1) {
      reply(request.id, { ok: false, error: 'command refused: the page is not an application page' });
      return;
    }
    window.webkit.messageHandlers.zandel.postMessage(request.message).then(
      function (value) {
        reply(request.id, { ok: true, value: value === undefined ? null : value });
      },
      function (reason) {
        var text = reason && typeof reason.message === 'string' ? reason.message : String(reason);
        reply(request.id, { ok: false, error: text });
      }
    );
  });
})
