#!/usr/bin/env bash
# Installs every build, test and benchmark dependency from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
# --no-install-recommends keeps the install lean, so what WebKitGTK only recommends for a tour's
# media is named here:
# - gstreamer1.0-plugins-good: MP4 and WebM demuxers, VP8/VP9 decoders, the PulseAudio sink
#   (a dependency of WebKitGTK already; named because tours rely on it);
# - gstreamer1.0-libav: the H.264 and AAC decoders, without which an exported MP4 fails with
#   MEDIA_ERR_SRC_NOT_SUPPORTED;
# - gstreamer1.0-plugins-bad: the H.264 and H.265 parsers, and the WebVTT encoder that WebKit
#   wants for subtitles;
# - gstreamer1.0-gl: GL upload and colour conversion for WebKit's GL video sink;
# - gstreamer1.0-alsa: sound straight to the card where no sound server runs;
# - libgl1-mesa-dri: Mesa's drivers, software rendering included, for WebGL panoramas and the GL
#   video sink on machines without a GPU.
# ffmpeg makes the end-to-end tests' video clips at test time.
# e2fsprogs and mount make and mount the small ext4 image of the space check's test.
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates \
  libgtest-dev libgmock-dev googletest \
  zlib1g-dev libdeflate-dev libbz2-dev liblzma-dev libzstd-dev libbrotli-dev brotli \
  nlohmann-json3-dev libboost1.81-dev \
  libgtk-3-dev libwebkit2gtk-4.1-dev \
  gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-plugins-bad gstreamer1.0-gl gstreamer1.0-alsa \
  libgl1-mesa-dri \
  xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core \
  tesseract-ocr tesseract-ocr-fra ffmpeg \
  fonts-dejavu-core fonts-noto-color-emoji librsvg2-bin \
  7zip zip unzip libarchive-tools xz-utils zstd bzip2 python3 nodejs \
  iproute2 util-linux mount e2fsprogs time \
  nginx wrk curl
