#!/usr/bin/env python3
"""Writes a small sample tour package (.orbelune) for trying the viewer and for its tests.

Usage: make-sample-tour.py OUTPUT.orbelune

The package is a ZIP archive holding project.json and a web export in web/tour/: a tour
page with a full-screen control, its script, its style sheet and a panorama image drawn
here. Only the Python standard library is used, and the output is byte-for-byte the same
on every run (fixed entry times and attributes, no randomness).
"""

import json
import math
import os
import struct
import sys
import zipfile
import zlib

PROJECT_NAME = "Visite d'exemple — Observatoire du Pic"

PANORAMA_WIDTH = 2048
PANORAMA_HEIGHT = 512
HORIZON = 330
# Where the observatory stands in the panorama; the page pins its label there.
DOME_X = 620
DOME_RADIUS = 22

# Every entry carries this time so the archive does not change from run to run.
ENTRY_TIME = (2024, 6, 21, 12, 0, 0)

TOUR_HTML = """<!DOCTYPE html>
<html lang="fr">
<head>
  <meta charset="UTF-8">
  <meta name="viewport" content="width=device-width, initial-scale=1.0">
  <title>Observatoire du Pic — Visite virtuelle</title>
  <link rel="stylesheet" href="tour.css">
  <script src="tour.js" defer></script>
</head>
<body>
  <div class="panorama" role="img"
       aria-label="Panorama des crêtes au crépuscule, l'observatoire sur le pic">
    <div id="strip" class="strip">
      <img src="panorama.png" alt="">
      <img src="panorama.png" alt="">
    </div>
  </div>
  <div id="domeLabel" class="hotspot">Coupole de l'observatoire</div>
  <header class="tour-header">
    <h1 id="tourTitle">Observatoire du Pic</h1>
    <p id="tourStatus" class="status">Chargement…</p>
  </header>
  <nav class="controls">
    <button type="button" id="autorotateBtn" data-action="autorotate">Pause</button>
    <button type="button" id="fullscreenBtn" data-action="fullscreen">Plein écran</button>
  </nav>
  <footer class="credits">Visite d'exemple · 1 panorama · image de synthèse</footer>
</body>
</html>
"""

TOUR_CSS = """* {
  box-sizing: border-box;
  margin: 0;
  padding: 0;
}

html, body {
  height: 100%;
  overflow: hidden;
  background: #0b1030;
  color: #f5f3ff;
  font-family: 'Segoe UI', Roboto, 'DejaVu Sans', sans-serif;
}

/* The panorama wraps around: two copies side by side, panned by the script. */
.panorama {
  position: fixed;
  inset: 0;
  overflow: hidden;
}

.strip {
  display: flex;
  height: 100%;
  will-change: transform;
}

.strip img {
  display: block;
  height: 100%;
  width: auto;
  flex: none;
}

.tour-header {
  position: fixed;
  top: 24px;
  left: 28px;
  padding: 14px 22px;
  border-radius: 14px;
  background: rgba(11, 16, 48, 0.55);
  backdrop-filter: blur(6px);
}

.tour-header h1 {
  font-size: 30px;
  font-weight: 600;
  letter-spacing: -0.3px;
}

.status {
  margin-top: 4px;
  font-size: 14px;
  opacity: 0.8;
}

.controls {
  position: fixed;
  top: 24px;
  right: 28px;
  display: flex;
  gap: 10px;
}

/* Both controls are shown by the page itself; a host may hide the full-screen one. */
.controls button {
  display: inline-flex;
  align-items: center;
  gap: 6px;
  padding: 10px 16px;
  border: 1px solid rgba(255, 255, 255, 0.35);
  border-radius: 999px;
  background: rgba(11, 16, 48, 0.6);
  color: #fff;
  font-size: 14px;
  cursor: pointer;
}

.controls button:hover {
  background: rgba(60, 50, 120, 0.8);
}

.hotspot {
  position: fixed;
  top: 0;
  left: 0;
  padding: 6px 12px;
  border-radius: 8px;
  background: rgba(236, 136, 90, 0.9);
  color: #1d1833;
  font-size: 13px;
  font-weight: 600;
  white-space: nowrap;
  transform: translate(-50%, -100%);
  pointer-events: none;
}

.credits {
  position: fixed;
  bottom: 16px;
  left: 50%;
  transform: translateX(-50%);
  font-size: 12px;
  opacity: 0.6;
}
"""

TOUR_JS_TEMPLATE = """// Sample tour: pans the panorama slowly and keeps the dome's label on the dome.
(function () {{
  "use strict";

  var PANORAMA_WIDTH = {PANORAMA_WIDTH};
  var PANORAMA_HEIGHT = {PANORAMA_HEIGHT};
  var DOME_X = {DOME_X};
  var DOME_TOP = {DOME_TOP};
  var SPEED = 14; // screen pixels per second

  var strip = document.getElementById("strip");
  var label = document.getElementById("domeLabel");
  var status = document.getElementById("tourStatus");
  var autorotateBtn = document.getElementById("autorotateBtn");
  var fullscreenBtn = document.getElementById("fullscreenBtn");

  var offset = 0;
  var running = true;
  var last = null;

  function place() {{
    var scale = window.innerHeight / PANORAMA_HEIGHT;
    var span = PANORAMA_WIDTH * scale;
    var shift = offset % span;
    strip.style.transform = "translateX(" + (-shift) + "px)";
    var x = DOME_X * scale - shift;
    if (x < 0) {{
      x += span;
    }}
    label.style.left = x + "px";
    label.style.top = DOME_TOP * scale + "px";
  }}

  function step(now) {{
    if (last !== null && running) {{
      offset += SPEED * (now - last) / 1000;
    }}
    last = now;
    place();
    window.requestAnimationFrame(step);
  }}

  autorotateBtn.addEventListener("click", function () {{
    running = !running;
    autorotateBtn.textContent = running ? "Pause" : "Reprendre";
  }});

  fullscreenBtn.addEventListener("click", function () {{
    var root = document.documentElement;
    if (document.fullscreenElement) {{
      document.exitFullscreen();
    }} else if (root.requestFullscreen) {{
      root.requestFullscreen();
    }}
  }});

  window.addEventListener("resize", place);
  status.textContent = "Visite chargée";
  window.requestAnimationFrame(step);
}})();
"""


def lerp(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def ridge(x, base, waves):
    """Height of a mountain line; whole periods over the width keep the panorama seamless."""
    u = 2 * math.pi * x / PANORAMA_WIDTH
    return base - sum(amp * math.sin(k * u + phase) for k, amp, phase in waves)


def draw_panorama():
    w, h = PANORAMA_WIDTH, PANORAMA_HEIGHT

    far = [ridge(x, HORIZON - 20, [(2, 28, 0.4), (5, 14, 1.9), (11, 6, 0.2)]) for x in range(w)]
    near = []
    for x in range(w):
        y = ridge(x, HORIZON + 30, [(3, 22, 2.2), (7, 10, 0.7), (17, 4, 1.3)])
        # The observatory's peak, wrapped so it stays whole across the seam.
        d = min(abs(x - DOME_X), w - abs(x - DOME_X))
        y -= 150 * math.exp(-(d / 95.0) ** 2)
        near.append(y)
    peak = near[DOME_X]

    top, mid, glow = (8, 10, 38), (44, 40, 104), (236, 136, 90)
    sky = []
    for y in range(h):
        t = y / HORIZON
        if t < 0.6:
            sky.append(lerp(top, mid, t / 0.6))
        else:
            u = min(1.0, (t - 0.6) / 0.4)
            sky.append(lerp(mid, glow, u * u * (3 - 2 * u)))

    # Fixed-seed linear congruential generator: the same stars on every run.
    stars = {}
    seed = 20240621
    for _ in range(900):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        sx = seed % w
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        sy = seed % (HORIZON - 60)
        fade = 1.0 - sy / (HORIZON - 60)
        stars[(sx, sy)] = 0.35 + 0.65 * fade * ((seed >> 8) % 100) / 100.0

    moon_x, moon_y, moon_r = 1530, 96, 26
    rows = []
    for y in range(h):
        sky_c = sky[min(y, HORIZON)]
        far_c = lerp((70, 60, 120), (40, 34, 78), min(1.0, max(0.0, (y - 200) / 250)))
        near_c = lerp((34, 28, 62), (14, 11, 28), min(1.0, max(0.0, (y - 170) / 320)))
        row = bytearray(bytes(sky_c) * w)
        for x in range(w):
            n, f = near[x], far[x]
            if y >= n:
                c = near_c
            else:
                if y >= f:
                    c = far_c
                else:
                    c = sky_c
                    s = stars.get((x, y))
                    if s is not None:
                        c = lerp(sky_c, (255, 250, 235), s)
                    elif abs(y - moon_y) <= moon_r + 14:
                        dm = math.hypot(x - moon_x, y - moon_y)
                        if dm <= moon_r:
                            c = (246, 240, 220)
                        elif dm <= moon_r + 14:
                            c = lerp((120, 116, 160), sky_c, (dm - moon_r) / 14)
                    # A ridge that crosses this pixel covers only part of it: blend, so the
                    # outline stays smooth when the page scales the image up.
                    if y + 1 > f:
                        c = lerp(c, far_c, y + 1 - f)
                if y + 1 > n:
                    c = lerp(c, near_c, y + 1 - n)
                if c is sky_c:
                    continue
            row[3 * x:3 * x + 3] = bytes(c)
        rows.append(row)

    # The observatory: a pale dome with a dark slit on a short drum, standing on the peak.
    base_y = int(peak) + 2
    drum_top = base_y - 12
    for y in range(drum_top - DOME_RADIUS, base_y):
        for x in range(DOME_X - DOME_RADIUS - 4, DOME_X + DOME_RADIUS + 5):
            if y >= drum_top:
                if abs(x - DOME_X) <= DOME_RADIUS + 2:
                    c = (150, 150, 170)
                else:
                    continue
            elif math.hypot(x - DOME_X, y - drum_top) <= DOME_RADIUS:
                c = (40, 36, 70) if abs(x - DOME_X) <= 3 else (214, 216, 228)
            else:
                continue
            rows[y][3 * x:3 * x + 3] = bytes(c)
    return w, h, rows, drum_top - DOME_RADIUS


def png_bytes(w, h, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def project_json():
    project = {"name": PROJECT_NAME, "version": 1, "scenes": [{"id": "pic", "title": "Le pic"}]}
    return (json.dumps(project, ensure_ascii=False, indent=2) + "\n").encode("utf-8")


def entry(name, is_dir=False):
    info = zipfile.ZipInfo(name, date_time=ENTRY_TIME)
    info.create_system = 3  # Unix, so the permission bits below are read as such
    if is_dir:
        info.external_attr = (0o40755 << 16) | 0x10
    else:
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def write_package(out_path):
    w, h, rows, dome_top = draw_panorama()
    tour_js = TOUR_JS_TEMPLATE.format(PANORAMA_WIDTH=w, PANORAMA_HEIGHT=h, DOME_X=DOME_X,
                                      DOME_TOP=dome_top - 6)
    files = [
        ("project.json", project_json()),
        ("web/tour/index.html", TOUR_HTML.encode("utf-8")),
        ("web/tour/tour.css", TOUR_CSS.encode("utf-8")),
        ("web/tour/tour.js", tour_js.encode("utf-8")),
        ("web/tour/panorama.png", png_bytes(w, h, rows)),
    ]
    parent = os.path.dirname(os.path.abspath(out_path))
    os.makedirs(parent, exist_ok=True)
    tmp = out_path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as zf:
        zf.writestr(entry("web/", is_dir=True), b"")
        zf.writestr(entry("web/tour/", is_dir=True), b"")
        for name, data in files:
            zf.writestr(entry(name), data, compresslevel=9)
    os.replace(tmp, out_path)


def main(argv):
    if len(argv) != 2 or argv[1] in ("-h", "--help"):
        sys.stderr.write("usage: make-sample-tour.py OUTPUT.orbelune\n")
        return 2
    write_package(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
