// Adds `opener` to the host's global object, and sends clicks on external links to the desktop.
(function () {
  "use strict";
  const host = window.__ORBELUNE__;
  if (!host || host.opener) return;
  const { invoke } = host.core;

  const opener = Object.freeze({
    openUrl: (url) => invoke("plugin:opener|open_url", { url: String(url) }),
    revealItemInDir: (path) => invoke("plugin:opener|reveal_item_in_dir", { path: String(path) }),
  });
  Object.defineProperty(host, "opener", { value: opener, enumerable: true, writable: false, configurable: false });

  // Web links to another origin, mail and telephone links: the web view must not follow them.
  function externalUrl(anchor) {
    let url;
    try {
      url = new URL(anchor.href, window.location.href);
    } catch (error) {
      return null;
    }
    if (url.protocol === "mailto:" || url.protocol === "tel:") return url.href;
    if (url.protocol !== "http:" && url.protocol !== "https:") return null;
    return url.origin === window.location.origin ? null : url.href;
  }

  document.addEventListener(
    "click",
    (event) => {
      if (event.defaultPrevented || event.button !== 0) return;
      const target = event.target;
      const anchor = target && typeof target.closest === "function" ? target.closest("a[href]") : null;
      if (!anchor) return;
      const url = externalUrl(anchor);
      if (!url) return;
      event.preventDefault();
      opener.openUrl(url).catch((error) => console.error(error));
    },
    true,
  );
})();
