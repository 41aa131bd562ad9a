/*
 * Supplies the JavaScript for the two script worlds that carry page calls to the host and answers
 * back. The page world defines a fixed __ORBELUNE_IPC__ whose post dispatches a document event.
 * The host world catches that event, swaps the call's id for a token unique to this page load, and
 * posts it with the page's address to the orbelune message handler. deliver_function_body runs
 * with a text argument and passes it to the host world's deliver, which restores the page's id on
 * replies and forwards everything as an answer event.
 */
#include "gtk/page_channel.h"

namespace orbelune::gtk {

// The DOM event names are the only thing the two worlds share.
std::string_view page_world_script() {
  // dispatchEvent and CustomEvent are captured when the script loads, so later changes the page
  // makes to those globals do not affect post; the guard makes a second injection return early.
  return R"JS((() => {
  if (window.__ORBELUNE_IPC__) return;
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const ipc = {
    post(text) {
      dispatch.call(doc, new Custom("__orbelune_call__", { detail: String(text) }));
    },
  };
  Object.defineProperty(window, "__ORBELUNE_IPC__", { value: ipc, writable: false, configurable: false });
  doc.addEventListener("__orbelune_answer__", (event) => {
    if (typeof event.detail === "string" && typeof ipc.receive === "function") ipc.receive(event.detail);
  });
})();
)JS";
}

// Replies with an unknown or already-used token are dropped, and messages of any other kind pass
// through unchanged. A failed postMessage becomes an ok:false reply for the same token. Example: a
// page call with id 7 leaves as token "<page>:1", and its reply comes back with id 7 again.
std::string_view host_world_script() {
  return R"JS((() => {
  const handler = window.webkit.messageHandlers.orbelune;
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  const page = crypto.getRandomValues(new Uint32Array(2)).join("-");
  let counter = 0;
  const pending = new Map();

  const answer = (text) => dispatch.call(doc, new Custom("__orbelune_answer__", { detail: text }));
  const deliver = (text) => {
    let message;
    try { message = JSON.parse(text); } catch { return; }
    if (message === null || typeof message !== "object") return;
    if (message.kind !== "reply") return answer(text);
    if (!pending.has(message.id)) return;
    const token = message.id;
    message.id = pending.get(token);
    pending.delete(token);
    answer(JSON.stringify(message));
  };

  doc.addEventListener("__orbelune_call__", (event) => {
    if (typeof event.detail !== "string") return;
    let call;
    try { call = JSON.parse(event.detail); } catch { return; }
    if (call === null || typeof call !== "object" || !("id" in call)) return;
    const token = page + ":" + ++counter;
    pending.set(token, call.id);
    call.id = token;
    handler.postMessage({ href: location.href, text: JSON.stringify(call) }).catch((error) => {
      const value = String(error && error.message !== undefined ? error.message : error);
      deliver(JSON.stringify({ kind: "reply", id: token, ok: false, value }));
    });
  });

  Object.defineProperty(window, "__orbeluneDeliver", { value: deliver, writable: false, configurable: false });
})();
)JS";
}

// Does nothing when the host script has not run in this world.
std::string_view deliver_function_body() {
  return "if (typeof window.__orbeluneDeliver === 'function') window.__orbeluneDeliver(text);";
}

}  // namespace orbelune::gtk
