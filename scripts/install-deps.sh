#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the packaging need.
# Run as root (or through sudo).
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
packages=(
  appstream
  clang
  cmake
  desktop-file-utils
  dpkg-dev
  fakeroot
  file
  fonts-dejavu-core
  g++
  g++-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix
  googletest
  groff-base
  libgl-dev
  libglib2.0-bin
  libgmock-dev
  libgtest-dev
  libclang-rt-14-dev
  libicu-dev
  librsvg2-bin
  libxml2-utils
  lintian
  locales
  locales-all
  ninja-build
  qt6-base-dev
  qt6-base-dev-tools
  qt6-l10n-tools
  qt6-svg-dev
  qt6-translations-l10n
  time
  wine
  wine32:i386
  wine64
  xauth
  xdotool
  xvfb
)
# 32-bit Wine, for the tests of the 32-bit Windows build.
dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q --no-install-recommends "${packages[@]}"
