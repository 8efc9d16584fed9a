#!/usr/bin/env bash
# Installs every Debian package the build, the demo and the tests need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  ca-certificates cmake ninja-build g++ clang libclang-rt-14-dev pkg-config python3 \
  desktop-file-utils \
  libgtk-3-dev libwebkit2gtk-4.1-dev libcairo2-dev libpango1.0-dev libpng-dev zlib1g-dev \
  dpkg-dev file lintian appstream \
  libsoup-3.0-dev glib-networking libjsoncpp-dev libsodium-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth iproute2 openbox xcompmgr xdotool xclip x11-utils x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy trayer imagemagick fontconfig dbus python3-gi gir1.2-glib-2.0 fonts-wqy-zenhei fonts-dejavu-core curl >/dev/null
