// The bridge scripts in a stand-in page: calls out through the page channel, replies and events
// in, read-only members, and the page hooks of the dialog and link-opener scripts.
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const scriptsDir = process.argv[2];
const scripts = ["core.js", "dialog.js", "fs.js", "opener.js"].map((name) =>
  fs.readFileSync(path.join(scriptsDir, name), "utf8"),
);

// A page of `href` with the backend's channel; `posted` collects what the page sent.
function makePage(href, { withChannel = true } = {}) {
  const listeners = [];
  const page = {
    posted: [],
    console: { error() {}, log() {} },
    crypto: { getRandomValues: (words) => words.fill(12345) },
    location: { href, origin: new URL(href).origin },
    document: {
      addEventListener: (type, fn, capture) => listeners.push({ type, fn, capture }),
    },
    URL,
    Uint8Array,
    Promise,
    Symbol,
    JSON,
  };
  page.window = page;
  if (withChannel) page.__ORBELUNE_IPC__ = { post: (text) => page.posted.push(JSON.parse(text)) };
  vm.createContext(page);
  for (const source of scripts) vm.runInContext(source, page);
  page.click = (href, button = 0) => {
    const anchor = { href, closest: () => anchor };
    const event = {
      target: anchor,
      button,
      defaultPrevented: false,
      preventDefault() {
        this.defaultPrevented = true;
      },
    };
    for (const l of listeners) if (l.type === "click") l.fn(event);
    return event.defaultPrevented;
  };
  page.reply = (id, ok, value) =>
    page.__ORBELUNE_IPC__.receive(JSON.stringify({ kind: "reply", id, ok, value }));
  page.event = (event, listener, payload) =>
    page.__ORBELUNE_IPC__.receive(JSON.stringify({ kind: "event", event, listener, payload }));
  page.last = () => page.posted[page.posted.length - 1];
  return page;
}

const tick = () => new Promise((resolve) => setImmediate(resolve));
const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test("without the backend's channel no global object appears", () => {
  const page = makePage("orbelune://localhost/index.html", { withChannel: false });
  assert.equal(page.__ORBELUNE__, undefined);
});

test("invoke posts one call and settles with the reply's value", async () => {
  const page = makePage("orbelune://localhost/index.html");
  const { invoke } = page.__ORBELUNE__.core;
  const resolved = invoke("open_orbelune", { path: "/a.orbelune" });
  const rejected = invoke("plugin:dialog|confirm");
  const [first, second] = page.posted;
  assert.deepEqual({ cmd: first.cmd, args: first.args }, { cmd: "open_orbelune", args: { path: "/a.orbelune" } });
  assert.deepEqual(second.args, {});
  assert.notEqual(first.id, second.id);

  page.reply("some-other-page-1", true, "stray");   // ignored: not a call of this page
  page.reply(second.id, false, "Command plugin:dialog|confirm not allowed by ACL");
  page.reply(first.id, true, { viewer_url: "http://127.0.0.1:1/x" });
  page.reply(first.id, false, "late duplicate");
  assert.deepEqual(await resolved, { viewer_url: "http://127.0.0.1:1/x" });
  await assert.rejects(rejected, (error) => error === "Command plugin:dialog|confirm not allowed by ACL");
});

test("listen delivers {event, id, payload} until unlistened", async () => {
  const page = makePage("orbelune://localhost/index.html");
  const seen = [];
  const listening = page.__ORBELUNE__.event.listen("drag-drop", (event) => seen.push(event));
  assert.deepEqual(page.last().args, { event: "drag-drop" });
  page.reply(page.last().id, true, 7);
  const unlisten = await listening;

  page.event("drag-drop", 7, { paths: ["/a.orbelune"] });
  page.event("drag-drop", 8, { paths: ["/not/mine"] });
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [{ event: "drag-drop", id: 7, payload: { paths: ["/a.orbelune"] } }]);

  unlisten();
  assert.deepEqual({ cmd: page.last().cmd, args: page.last().args }, { cmd: "plugin:event|unlisten", args: { event: "drag-drop", eventId: 7 } });
  page.event("drag-drop", 7, { paths: ["/b.orbelune"] });
  assert.equal(seen.length, 1);
});

test("the global object and its members are read-only", () => {
  const page = makePage("orbelune://localhost/index.html");
  const host = page.__ORBELUNE__;
  const originalCore = host.core;
  vm.runInContext(`
    try { window.__ORBELUNE__ = {}; } catch (e) {}
    try { window.__ORBELUNE__.core = {}; } catch (e) {}
    try { window.__ORBELUNE__.dialog = {}; } catch (e) {}
    try { window.__ORBELUNE__.opener.openUrl = null; } catch (e) {}
    try { delete window.__ORBELUNE__.fs; } catch (e) {}`, page);
  assert.equal(page.__ORBELUNE__, host);
  assert.equal(host.core, originalCore);
  assert.deepEqual(Object.keys(host), ["core", "event", "dialog", "fs", "opener"]);
  assert.equal(typeof host.opener.openUrl, "function");
  assert.equal(typeof host.fs.readTextFile, "function");
});

test("module members call their commands", async () => {
  const page = makePage("orbelune://localhost/index.html");
  const host = page.__ORBELUNE__;
  host.dialog.open({ title: "T", multiple: false });
  assert.deepEqual(page.last().args, { options: { title: "T", multiple: false } });
  host.opener.revealItemInDir("/tmp/a");
  assert.deepEqual({ cmd: page.last().cmd, args: page.last().args }, { cmd: "plugin:opener|reveal_item_in_dir", args: { path: "/tmp/a" } });
  const bytes = host.fs.readFile("/tmp/a");
  assert.deepEqual({ cmd: page.last().cmd, args: page.last().args }, { cmd: "plugin:fs|read_file", args: { path: "/tmp/a" } });
  page.reply(page.last().id, true, [1, 2, 255]);
  assert.deepEqual(Array.from(await bytes), [1, 2, 255]);
});

test("alert and confirm go to the host's dialogs", () => {
  const page = makePage("orbelune://localhost/index.html");
  vm.runInContext(`alert("Bonjour")`, page);
  assert.deepEqual({ cmd: page.last().cmd, args: page.last().args }, { cmd: "plugin:dialog|message", args: { message: "Bonjour" } });
  const answer = vm.runInContext(`confirm("Sûr ?")`, page);
  assert.deepEqual({ cmd: page.last().cmd, args: page.last().args }, { cmd: "plugin:dialog|confirm", args: { message: "Sûr ?" } });
  assert.equal(typeof answer.then, "function");
});

test("clicks on external links go to the link opener, others are left alone", () => {
  const cases = [
    // page, link, button, sent to the opener
    ["orbelune://localhost/index.html", "https://example.com/a", 0, "https://example.com/a"],
    ["orbelune://localhost/index.html", "http://example.com/", 0, "http://example.com/"],
    ["orbelune://localhost/index.html", "mailto:a@example.com", 0, "mailto:a@example.com"],
    ["orbelune://localhost/index.html", "tel:+33123", 0, "tel:+33123"],
    ["orbelune://localhost/index.html", "orbelune://localhost/other.html", 0, null],
    ["orbelune://localhost/index.html", "javascript:void(0)", 0, null],
    ["orbelune://localhost/index.html", "file:///etc/passwd", 0, null],
    ["orbelune://localhost/index.html", "https://example.com/", 1, null],
    ["http://127.0.0.1:8765/t/index.html", "http://127.0.0.1:8765/t/page2.html", 0, null],
    ["http://127.0.0.1:8765/t/index.html", "https://example.com/", 0, "https://example.com/"],
  ];
  for (const [href, link, button, sent] of cases) {
    const page = makePage(href);
    const prevented = page.click(link, button);
    assert.equal(prevented, sent !== null, `${href} -> ${link}`);
    if (sent === null) {
      assert.equal(page.posted.length, 0, `${href} -> ${link}`);
    } else {
      assert.deepEqual({ cmd: page.last().cmd, args: page.last().args }, { cmd: "plugin:opener|open_url", args: { url: sent } });
    }
  }
});

(async () => {
  let failed = 0;
  for (const { name, fn } of tests) {
    try {
      await fn();
      await tick();
      console.log("ok   " + name);
    } catch (error) {
      failed += 1;
      console.log("FAIL " + name + "\n" + (error && error.stack ? error.stack : error));
    }
  }
  process.exit(failed === 0 ? 0 : 1);
})();
