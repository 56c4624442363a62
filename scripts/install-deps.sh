#!/usr/bin/env bash
# Installs the Debian 12 packages Vellorin needs:
#   scripts/install-deps.sh          what building and running need
#   scripts/install-deps.sh --tests  that, and what scripts/test.sh needs
# Does nothing when every package is installed already. Otherwise runs apt-get
# as root, through sudo when started by a plain user; nothing else is done as
# root.
set -euo pipefail

# Building and running: the compiler, CMake + Ninja, Qt 6 Widgets and SVG, and
# Qt's Russian texts, which the build puts into the program; TagLib, which
# reads the music tags; dpkg-dev and file for `cpack -G DEB`; the XKB
# headers, which Qt's Gui package looks for at every configure (without them
# it reports "Could NOT find XKB").
build_packages=(
  cmake
  dpkg-dev
  file
  g++
  libtag1-dev
  libxkbcommon-dev
  ninja-build
  qt6-base-dev
  qt6-svg-dev
  qt6-translations-l10n
)

# The tests alone: GoogleTest, ICU (the upper-case table is checked against
# it), clang and its runtime (fuzzers), clang-format and git (the format
# check), the desktop and package validators, a headless X server with fonts
# and xdotool (and the X library for the close-box tool), the locales, Thunar
# (its rewrite of uca.xml is tested against the real program), and for the
# Windows builds MinGW + Wine, icoutils (the program icon), wixl and msitools
# (the installer) and openbox (Wine's windows take keys only with a window
# manager). LibreOffice Calc, Gnumeric and Chromium read the CSV and HTML
# presets' output headlessly, as a user's spreadsheets and browser would.
# ffmpeg makes the music files the tag tests read, and ffprobe and mutagen
# read them too. The Windows builds compile TagLib from Debian's source
# package (fetched below), which takes utf8cpp's headers from libutfcpp-dev.
# wine32 needs the i386 architecture.
test_packages=(
  appstream
  chromium
  clang
  clang-format
  desktop-file-utils
  fakeroot
  ffmpeg
  fonts-dejavu-core
  g++-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix
  git
  gnumeric
  googletest
  groff-base
  icoutils
  libclang-rt-14-dev
  libglib2.0-bin
  libgmock-dev
  libgtest-dev
  libicu-dev
  libreoffice-calc-nogui
  librsvg2-bin
  libutfcpp-dev
  libxcb1-dev
  libxml2-utils
  lintian
  locales
  locales-all
  msitools
  openbox
  python3-mutagen
  qt6-l10n-tools
  thunar
  time
  wine
  wine32:i386
  wine64
  wixl
  xauth
  xdotool
  xvfb
)
test_architectures=(i386)

packages=("${build_packages[@]}")
architectures=()
fetch_taglib=false
case "${1:-}" in
  "") ;;
  --tests)
    packages+=("${test_packages[@]}")
    architectures+=("${test_architectures[@]}")
    fetch_taglib=true
    ;;
  *)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac

missing_architectures=()
for architecture in "${architectures[@]}"; do
  dpkg --print-foreign-architectures | grep -qx "$architecture" ||
    missing_architectures+=("$architecture")
done
missing=()
for package in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" = installed ] ||
    missing+=("$package")
done
# TagLib's sources for the Windows builds, as the user who runs this: no root
# is needed, and the machine's package sources are left as they are.
fetch_taglib_source() {
  if "$fetch_taglib"; then
    bash "$(dirname "$0")/fetch-taglib-source.sh"
  fi
}
if [ "${#missing[@]}" -eq 0 ] && [ "${#missing_architectures[@]}" -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages are installed"
  fetch_taglib_source
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || {
    echo "install-deps: run as root, or install sudo, to install: ${missing[*]}" >&2
    exit 1
  }
  as_root=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
for architecture in "${missing_architectures[@]}"; do
  "${as_root[@]}" dpkg --add-architecture "$architecture"
done
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fetch_taglib_source
