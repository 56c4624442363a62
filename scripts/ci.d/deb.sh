#!/usr/bin/env bash
# Builds the Debian package from a fresh Release build and checks it as a user
# meets it: lintian, the desktop validators on the installed files, then an
# install with dpkg, both programs run from there (the CLI on a generated
# folder, the window under Xvfb), and a removal that must leave the user's
# settings and context-menu entry alone.
#
# The package goes into a throwaway root (dpkg --root), never onto this
# machine: a vellorin installed here stays as it is. Needs no root; runs
# dpkg under fakeroot. The build folder is the suite's own, build-deb-test/,
# so that the README's build-pkg/ and a package built there stay as they are.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-deb-test
app_id=example.vellorin.Vellorin

fail() {
  echo "deb.sh: $*" >&2
  exit 1
}

# $work, removed at the end, and the X server for the window.
source scripts/xvfb_session.sh

# --- The package, built with Debian's own compiler and linker flags
# (hardening included) from an empty build folder.
rm -rf "$build"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
CXXFLAGS="$CXXFLAGS $CPPFLAGS" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build" -j "${VELLORIN_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB)
debs=("$build"/vellorin_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one vellorin_*.deb in $build"
deb=${debs[0]}
echo "== $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Section

# --- lintian: no errors; every other tag is printed for the record.
echo "== lintian"
# Its temporary files in $work: lintian leaves some (mldbm-*) behind.
TMPDIR=$work lintian --info --display-info --fail-on error "$deb" || fail "lintian reports errors"

# --- The installed tree: what `cmake --install` puts under /usr is exactly
# what the package holds, and the desktop validators accept its files.
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
diff <(cd "$stage" && find . -mindepth 1 | sort) \
     <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's,/$,,' | grep -v '^\.$' | sort) ||
  fail "the package and cmake --install differ"
echo "== desktop-file-validate"
desktop-file-validate "$stage/usr/share/applications/$app_id.desktop"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$stage/usr/share/metainfo/$app_id.metainfo.xml"

# --- Install it. The throwaway root's package database is a copy of this
# machine's (less any vellorin), so dpkg checks the package's dependencies
# against what is installed here, and its programs run with this machine's
# libraries.
echo "== dpkg --install into a throwaway root"
target=$work/root
admin=$target/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
awk -v RS= -v ORS='\n\n' '!/^Package: vellorin\n/' /var/lib/dpkg/status >"$admin/status"
[ ! -f /var/lib/dpkg/arch ] || cp /var/lib/dpkg/arch "$admin/arch"
# Their file lists, empty: no file of theirs is in the throwaway root.
(cd /var/lib/dpkg/info && find . -maxdepth 1 -name '*.list' ! -name 'vellorin.list') |
  (cd "$admin/info" && xargs touch)
: >"$admin/available"
in_target() {
  PATH=$PATH:/usr/sbin:/sbin fakeroot dpkg --root="$target" --force-not-root --log="$work/dpkg.log" "$@"
}
in_target --install "$deb"
bin=$target/usr/bin
for program in vellorin vellorin-cli; do
  [ -x "$bin/$program" ] || fail "/usr/bin/$program is missing"
  ! grep -q -a -F "$root" "$bin/$program" || fail "/usr/bin/$program names the source or build tree"
done
# The CLI reads its stored options with the program's own code: no Qt
# library is loaded for it (the package's Qt dependencies are the window's).
if readelf -d "$bin/vellorin-cli" | grep -q 'NEEDED.*libQt'; then
  fail "/usr/bin/vellorin-cli links Qt"
fi
export PATH=$bin:$PATH

# A user of our own: nothing outside the work folder is read or written.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export LC_ALL=C.UTF-8
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Vellorin"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"

# Stored options of the windowed program, which the CLI takes as defaults.
settings=$XDG_CONFIG_HOME/Vellorin/Vellorin.ini
printf '[1.0]\nFile=list-%%1.txt\n' >"$settings"
# A context-menu entry left by an earlier version of the program elsewhere, in
# the file that version kept it in.
earlier_entry=$XDG_CONFIG_HOME/Vellorin/classes-root.reg
printf '%s\n' '[Directory\shell\Vellorin]' '@="Создать Индекс"' \
  '[Directory\shell\Vellorin\command]' '@="\"/opt/old/vellorin\" \"%1\""' >"$earlier_entry"

# --- The installed CLI on a generated folder.
echo "== vellorin-cli"
folder="$work/Мой альбом"
mkdir -p "$folder/sub"
printf 'abc' >"$folder/a song.mp3"
printf '12345' >"$folder/sub/Ёж.MP3"
printf 'not listed' >"$folder/note.txt"
printf '%%0\nВсего: %%9, %%8\n' >"$work/template.txt"
status=0
(cd / && vellorin-cli -r -q -m '*.mp3' -t "$work/template.txt" "$folder") || status=$?
[ "$status" -eq 0 ] || fail "vellorin-cli exited with $status"
index="$folder/list-Мой альбом.txt"
[ -f "$index" ] || fail "no index file named by the stored pattern"
# The template file's closing line break ends its last line, and the index's.
printf 'a song.mp3\r\nsub/Ёж.MP3\r\nВсего: 2, 8 байт\r\n' >"$work/expected.txt"
cmp "$index" "$work/expected.txt" || {
  od -c "$index" >&2
  fail "the index file does not hold what was expected"
}
echo "index file: ok"

# --- The installed window under Xvfb: it comes up with the folder in its
# caption, and Esc (its Cancel button) ends it with status 0.
echo "== vellorin under Xvfb"
gui_folder=$work/gui-folder
mkdir -p "$gui_folder"
start_xvfb
QT_QPA_PLATFORM=xcb vellorin "$gui_folder" &
app_pid=$!
window=$(timeout 300 xdotool search --sync --onlyvisible --name "gui-folder - Vellorin\$" | head -n 1 || true)
[ -n "$window" ] || fail "the installed vellorin: the main window did not come up"
xdotool windowfocus --sync "$window" key Escape
for _ in $(seq 1200); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the installed vellorin: Esc did not close the main window"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the installed vellorin ended with status $status"
echo "window: came up and closed"

# At its start the program took the earlier entry over (its caption into the
# settings, the old file gone) and pointed the file managers' mirrors at itself.
[ ! -e "$earlier_entry" ] || fail "the earlier version's entry file was not taken over"
grep -q -x -F 'Caption=Создать Индекс' "$settings" || fail "the entry's caption is not in the settings"
mirror=$XDG_DATA_HOME/file-manager/actions/vellorin-index.desktop
grep -q -F "Exec=\"$bin/vellorin\"" "$mirror" || fail "the file-manager mirror does not run $bin/vellorin"

# --- Removal leaves the user's settings and context-menu entry as they were.
echo "== dpkg --remove"
user_files=("$settings" "$mirror")
before=$(sha256sum "${user_files[@]}")
in_target --remove vellorin
[ ! -e "$bin/vellorin" ] && [ ! -e "$bin/vellorin-cli" ] || fail "the programs are still installed"
after=$(sha256sum "${user_files[@]}") || fail "removal deleted a settings or context-menu file"
[ "$before" = "$after" ] || fail "removal changed a settings or context-menu file"
echo "settings and context-menu entry: kept"
echo "deb.sh: all checks passed"
