// Page side of the host bridge: window.__ZANDEL_HOST__.
// Needs only window.webkit.messageHandlers.zandel.postMessage, which returns
// a Promise of the host's reply. Safe to run more than once.
(function () {
  'use strict';
  if (window.__ZANDEL_HOST__) {
    return;
  }

  // handler id -> { event, handler }
  var handlers = new Map();
  var nextHandlerId = 1;

  function toError(reason) {
    if (reason instanceof Error) {
      return reason;
    }
    if (reason && typeof reason.message === 'string') {
      return new Error(reason.message);
    }
    return new Error(String(reason));
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var message = { cmd: cmd, args: args === undefined ? {} : args };
      if (cmd === 'plugin:event|unlisten' && args && typeof args.eventId === 'number') {
        handlers.delete(args.eventId);
      }
      var reply;
      try {
        reply = window.webkit.messageHandlers.zandel.postMessage(message);
      } catch (e) {
        reject(toError(e));
        return;
      }
      Promise.resolve(reply).then(
        function (value) {
          resolve(value === undefined ? null : value);
        },
        function (reason) {
          reject(toError(reason));
        }
      );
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
