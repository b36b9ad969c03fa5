// Page side of the host bridge: window.__ZANDEL_HOST__ (invoke, listen,
// unlisten, __emit). Safe to run more than once.
//
// Transport: in the app the host's message handler lives in an isolated
// script world that only the top frame of an app page has (bridge_relay.js);
// requests go to it as "zandel-host-request" events on the window and come
// back as "zandel-host-reply" events, both carrying JSON text. Where a
// "zandel" message handler is visible to the page itself (the browser test
// stand-in), it is used directly.
(function () {
  'use strict';
  if (window.__ZANDEL_HOST__) {
    return;
  }

  // Arguments nested deeper than this are refused before they leave the page.
  var MAX_DEPTH = 64;

  // handler id -> { event, handler }
  var handlers = new Map();
  var nextHandlerId = 1;
  // request id -> { resolve, reject }
  var pending = new Map();
  var nextRequestId = 1;

  function toError(reason) {
    if (reason instanceof Error) {
      return reason;
    }
    if (reason && typeof reason.message === 'string') {
      return new Error(reason.message);
    }
    return new Error(String(reason));
  }

  // JSON text of `value`, or a thrown TypeError naming what cannot be sent:
  // functions, symbols, big integers, cycles and too deep nesting are
  // refused instead of being dropped or hanging the call.
  function serialise(value) {
    var open = [];
    function check(item, depth) {
      var kind = typeof item;
      if (kind === 'function' || kind === 'symbol' || kind === 'bigint') {
        throw new TypeError('cannot send a ' + kind + ' to the host');
      }
      if (item === null || kind !== 'object') {
        return;
      }
      if (depth >= MAX_DEPTH) {
        throw new TypeError('cannot send arguments nested deeper than ' + MAX_DEPTH + ' levels');
      }
      if (open.indexOf(item) !== -1) {
        throw new TypeError('cannot send arguments that contain themselves');
      }
      if (typeof item.toJSON === 'function') {
        return;
      }
      open.push(item);
      var keys = Object.keys(item);
      for (var i = 0; i < keys.length; i++) {
        check(item[keys[i]], depth + 1);
      }
      open.pop();
    }
    check(value, 0);
    return JSON.stringify(value);
  }

  function directTransport() {
    var webkit = window.webkit;
    var handlersSeen = webkit && webkit.messageHandlers;
    return handlersSeen && handlersSeen.zandel ? handlersSeen.zandel : null;
  }

  window.addEventListener('zandel-host-reply', function (event) {
    var reply;
    try {
      reply = JSON.parse(String(event.detail));
    } catch (e) {
      return;
    }
    var entry = reply && pending.get(reply.id);
    if (!entry) {
      return;
    }
    pending.delete(reply.id);
    if (reply.ok) {
      entry.resolve(reply.value === undefined ? null : reply.value);
    } else {
      entry.reject(new Error(String(reply.error)));
    }
  });

  function send(text, resolve, reject) {
    var direct = directTransport();
    if (direct) {
      Promise.resolve(direct.postMessage(JSON.parse(text))).then(function (value) {
        resolve(value === undefined ? null : value);
      }, function (reason) {
        reject(toError(reason));
      });
      return;
    }
    var id = nextRequestId++;
    pending.set(id, { resolve: resolve, reject: reject });
    var request = new CustomEvent('zandel-host-request', {
      detail: JSON.stringify({ id: id, message: text }),
      cancelable: true,
    });
    // The relay cancels the requests it takes; an untaken one would never settle.
    if (window.dispatchEvent(request)) {
      pending.delete(id);
      reject(new Error('command refused: the page is not an application page'));
    }
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var text;
      try {
        text = serialise({ cmd: cmd, args: args === undefined ? {} : args });
      } catch (e) {
        reject(toError(e));
        return;
      }
      if (cmd === 'plugin:event|unlisten' && args && typeof args.eventId === 'number') {
        handlers.delete(args.eventId);
      }
      try {
        send(text, resolve, reject);
      } catch (e) {
        reject(toError(e));
      }
    });
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') {
      return Promise.reject(new Error('handler must be a function'));
    }
    var id = nextHandlerId++;
    handlers.set(id, { event: event, handler: handler });
    return invoke('plugin:event|listen', {
      event: event,
      target: { kind: 'Any' },
      handler: id,
    }).then(
      function () {
        return id;
      },
      function (error) {
        handlers.delete(id);
        throw error;
      }
    );
  }

  function unlisten(event, id) {
    return invoke('plugin:event|unlisten', { event: event, eventId: id });
  }

  function emit(event, payload) {
    handlers.forEach(function (entry) {
      if (entry.event !== event) {
        return;
      }
      try {
        entry.handler({ event: event, payload: payload });
      } catch (e) {
        setTimeout(function () {
          throw e;
        });
      }
    });
  }

  Object.defineProperty(window, '__ZANDEL_HOST__', {
    value: Object.freeze({ invoke: invoke, listen: listen, unlisten: unlisten, __emit: emit }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
