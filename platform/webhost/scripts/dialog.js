// Adds `dialog` to the host's global object, and hands the page's alert and confirm to the
// host's native dialogs.
(function () {
  "use strict";
  const host = window.__ORBELUNE__;
  if (!host || host.dialog) return;
  const { invoke } = host.core;

  // A text names the dialog's title; an object may also carry kind, okLabel and cancelLabel.
  function messageArgs(message, options) {
    const given = typeof options === "string" ? { title: options } : options || {};
    const args = { message: String(message) };
    for (const key of ["title", "kind", "okLabel", "cancelLabel"]) {
      if (given[key] !== undefined) args[key] = given[key];
    }
    return args;
  }

  const dialog = Object.freeze({
    open: (options) => invoke("plugin:dialog|open", { options: options || {} }),
    save: (options) => invoke("plugin:dialog|save", { options: options || {} }),
    message: (message, options) => invoke("plugin:dialog|message", messageArgs(message, options)),
    ask: (message, options) => invoke("plugin:dialog|ask", messageArgs(message, options)),
    confirm: (message, options) => invoke("plugin:dialog|confirm", messageArgs(message, options)),
  });
  Object.defineProperty(host, "dialog", { value: dialog, enumerable: true, writable: false, configurable: false });

  // The native dialogs cannot block the page, so these give promises instead of waiting.
  window.alert = (message) => {
    dialog.message(message === undefined ? "" : message).catch((error) => console.error(error));
  };
  window.confirm = (message) => dialog.confirm(message === undefined ? "" : message);
})();
