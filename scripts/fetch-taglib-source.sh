#!/usr/bin/env bash
# Fetches Debian's source package of TagLib, which the Windows builds compile
# (there is no TagLib package for MinGW), into DEST (default .cache/taglib in
# the repository). Does nothing when DEST holds it already.
#
# The machine's package sources are read but not changed: a source entry for
# each of its mirrors is written into a private folder, and apt-get is pointed
# there and at private package lists, all removed at the end. No root needed.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-$repo/.cache/taglib}
if [ -f "$dest/taglib/fileref.h" ]; then
  echo "fetch-taglib-source: $dest is there already"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vellorin-taglib.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial" "$work/get"

# One-line entries ("deb URI SUITE...") and deb822 stanzas ("Types: deb") alike.
shopt -s nullglob
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$work/parts/sources.list"
done
for stanzas in /etc/apt/sources.list.d/*.sources; do
  sed 's/^Types:.*/Types: deb-src/' "$stanzas" >"$work/parts/$(basename "$stanzas")"
done
[ -f "$work/parts/sources.list" ] || : >"$work/parts/sources.list"

apt_options=(
  -o Dir::Etc::SourceList="$work/parts/sources.list"
  -o Dir::Etc::SourceParts="$work/parts"
  -o Dir::State::Lists="$work/lists"
  -o Dir::Cache="$work/cache"
  -o Debug::NoLocking=1
  -q
)
apt-get "${apt_options[@]}" update >"$work/update.log" 2>&1 || {
  cat "$work/update.log" >&2
  echo "fetch-taglib-source: the source lists could not be fetched" >&2
  exit 1
}
(cd "$work/get" && apt-get "${apt_options[@]}" source taglib) >"$work/source.log" 2>&1 || {
  cat "$work/source.log" >&2
  echo "fetch-taglib-source: apt-get source taglib failed" >&2
  exit 1
}
unpacked=("$work"/get/taglib-*/)
if [ "${#unpacked[@]}" -ne 1 ] || [ ! -f "${unpacked[0]}/taglib/fileref.h" ]; then
  echo "fetch-taglib-source: no unpacked source in $work/get" >&2
  exit 1
fi
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "${unpacked[0]}" "$dest"
echo "fetch-taglib-source: $(basename "${unpacked[0]}") in $dest"
