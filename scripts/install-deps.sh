#!/usr/bin/env bash
# Installs every build, test and benchmark dependency from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates \
  libgtest-dev libgmock-dev googletest \
  zlib1g-dev libdeflate-dev libbz2-dev liblzma-dev libzstd-dev libbrotli-dev brotli \
  nlohmann-json3-dev libboost1.81-dev \
  libgtk-3-dev libwebkit2gtk-4.1-dev \
  xvfb xauth xdotool x11-utils imagemagick dbus-x11 at-spi2-core \
  tesseract-ocr tesseract-ocr-fra \
  fonts-dejavu-core fonts-noto-color-emoji librsvg2-bin \
  7zip zip unzip libarchive-tools xz-utils zstd bzip2 python3 nodejs \
  iproute2 util-linux time \
  nginx wrk
