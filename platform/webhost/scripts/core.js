// Publishes the host's global object, window.__ORBELUNE__, with `core.invoke` and `event.listen`,
// on top of the page channel window.__ORBELUNE_IPC__ that the window backend defines first.
(function () {
  "use strict";
  const ipc = window.__ORBELUNE_IPC__;
  if (!ipc || typeof ipc.post !== "function" || window.__ORBELUNE__) return;

  // Ids carry a per-document nonce, so a late reply meant for a page that has since navigated
  // away can never settle a call of the page that replaced it.
  const nonce = (() => {
    const words = new Uint32Array(2);
    if (window.crypto && window.crypto.getRandomValues) window.crypto.getRandomValues(words);
    else words[0] = Math.floor(Math.random() * 0x100000000);
    return words[0].toString(36) + words[1].toString(36);
  })();
  let lastCall = 0;
  const pending = new Map();
  const handlers = new Map();

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = nonce + "-" + ++lastCall;
      let text;
      try {
        text = JSON.stringify({ id, cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        reject(String(error));
        return;
      }
      pending.set(id, { resolve, reject });
      try {
        ipc.post(text);
      } catch (error) {
        pending.delete(id);
        reject(String(error));
      }
    });
  }

  function receive(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch (error) {
      return;
    }
    if (!message || typeof message !== "object") return;
    if (message.kind === "reply") {
      const call = pending.get(message.id);
      if (!call) return;
      pending.delete(message.id);
      (message.ok ? call.resolve : call.reject)(message.value);
    } else if (message.kind === "event") {
      const handler = handlers.get(message.listener);
      if (!handler) return;
      try {
        handler({ event: message.event, id: message.listener, payload: message.payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  function unlisten(event, id) {
    handlers.delete(id);
    return invoke("plugin:event|unlisten", { event, eventId: id });
  }

  // Resolves with a function that removes the handler again.
  async function listen(event, handler) {
    const id = await invoke("plugin:event|listen", { event });
    handlers.set(id, handler);
    return () => unlisten(event, id);
  }

  function emit(event, payload) {
    return invoke("plugin:event|emit", { event, payload });
  }

  Object.defineProperty(ipc, "receive", { value: receive, writable: false, configurable: false });

  const readOnly = (value) => ({ value: Object.freeze(value), enumerable: true, writable: false, configurable: false });
  const host = {};
  Object.defineProperties(host, {
    core: readOnly({ invoke }),
    event: readOnly({ listen, emit }),
  });
  Object.defineProperty(window, "__ORBELUNE__", { value: host, enumerable: false, writable: false, configurable: false });
})();
