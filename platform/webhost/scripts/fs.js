// Adds `fs` to the host's global object: the file-system commands, each inside the host's scope.
(function () {
  "use strict";
  const host = window.__ORBELUNE__;
  if (!host || host.fs) return;
  const { invoke } = host.core;

  const call = (command, path, options) =>
    invoke("plugin:fs|" + command, options === undefined ? { path } : { path, options });

  // Lines come one call at a time; the host drops its reader after the last one.
  function readTextFileLines(path, options) {
    return call("read_text_file_lines", path, options).then((rid) => ({
      [Symbol.asyncIterator]() {
        return this;
      },
      async next() {
        const line = await invoke("plugin:fs|read_text_file_lines_next", { rid });
        return line === null ? { value: undefined, done: true } : { value: line, done: false };
      },
    }));
  }

  const fs = Object.freeze({
    exists: (path, options) => call("exists", path, options),
    mkdir: (path, options) => call("mkdir", path, options),
    readDir: (path, options) => call("read_dir", path, options),
    readFile: (path, options) => call("read_file", path, options).then((bytes) => Uint8Array.from(bytes)),
    readTextFile: (path, options) => call("read_text_file", path, options),
    readTextFileLines,
  });
  Object.defineProperty(host, "fs", { value: fs, enumerable: true, writable: false, configurable: false });
})();
