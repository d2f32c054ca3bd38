#!/usr/bin/env bash
# Makes the Debian package from a build folder and tries it as a new user of
# an installed program would: unpacked with dpkg-deb into a temporary root
# made read-only, run as an unprivileged user (nobody, when started as root)
# with a home folder of its own. The tool lists the sample and draws its map
# (through the link in /usr/bin, with the map's program), init-settings
# writes into the XDG config folder, a page goes to the XDG cache folder; the
# window starts offscreen on the sample and saves into the XDG folders when
# it is told to end; nothing changes in the program tree. Also checks the
# package's contents, its dependencies, stripped binaries, the desktop entry
# (desktop-file-validate) and the AppStream metainfo (appstreamcli).
# Usage: check-package.sh BUILD_DIR SOURCE_DIR. Exit 77: a tool is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli readelf setpriv; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d /tmp/kestrava-package-XXXXXX)
window=
cleanup() {
  [ -n "$window" ] && kill "$window" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/kestrava_*.deb)
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libexpat1 libgps libicu libssl3 libc6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/lib/kestrava
for file in usr/lib/kestrava/Kestrava usr/lib/kestrava/kestrava-cli usr/lib/kestrava/kestrava-cli-map \
  usr/lib/kestrava/Installed.txt \
  usr/lib/kestrava/Docs/Help.html usr/lib/kestrava/Docs/CachePageTpl.htm \
  usr/lib/kestrava/Docs/FieldNotesReportTpl.htm usr/lib/kestrava/Docs/Images/Icons usr/lib/kestrava/Samples/sample.gpx \
  usr/share/applications/org.kestrava.Kestrava.desktop usr/share/metainfo/org.kestrava.Kestrava.metainfo.xml \
  usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/org.kestrava.Kestrava.png \
  usr/share/icons/hicolor/scalable/apps/org.kestrava.Kestrava.svg \
  usr/share/man/man1/Kestrava.1.gz usr/share/man/man1/kestrava-cli.1.gz; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done
for command in Kestrava kestrava-cli; do
  [ "$(readlink "$root/usr/bin/$command")" = "../lib/kestrava/$command" ] || fail "/usr/bin/$command is no link"
  ! readelf -S --wide "$program/$command" | grep -e '\.symtab' -e '\.debug_' >/dev/null || fail "$command is not stripped"
  zcat "$root/usr/share/man/man1/$command.1.gz" | grep '^\.TH' >/dev/null || fail "no manual page for $command"
done
! readelf -S --wide "$program/kestrava-cli-map" | grep -e '\.symtab' -e '\.debug_' >/dev/null ||
  fail "kestrava-cli-map is not stripped"
[ ! -e "$root/usr/bin/kestrava-cli-map" ] || fail "kestrava-cli-map is on the PATH"
desktop-file-validate "$root/usr/share/applications/org.kestrava.Kestrava.desktop" || fail "desktop-file-validate"
grep -qx 'MimeType=application/gpx+xml;' "$root/usr/share/applications/org.kestrava.Kestrava.desktop" ||
  fail "the desktop entry lacks the GPX type"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kestrava.Kestrava.metainfo.xml" >"$work/appstream.log" ||
  { cat "$work/appstream.log"; fail "appstreamcli validate"; }

# The user: nobody when this runs as root, else whoever runs it.
home=$work/home
mkdir -p "$home" "$work/bin"
cp "$source/samples/sample.gpx" "$home/sample.gpx"
# The desktop's opener, as the page command calls it: notes what it opened.
printf '#!/bin/sh\nprintf "%%s" "$1" > "$HOME/opened"\n' >"$work/bin/xdg-open"
chmod 755 "$work/bin/xdg-open"
as_user=(env -i)
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env -i)
fi
as_user+=(HOME="$home" PATH="$work/bin:/usr/bin:/bin" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen)
chmod -R a-w "$root"
find "$root" -printf '%p %m %s %T@\n' | sort >"$work/tree.before"

cli=$root/usr/bin/kestrava-cli
config=$home/.config/kestrava
state=$home/.local/state/kestrava
cache=$home/.cache/kestrava

"${as_user[@]}" "$cli" list "$home/sample.gpx" --center 46.0505,14.5055 >"$work/list.txt" 2>"$work/list.err" ||
  { cat "$work/list.err"; fail "list"; }
[ "$(grep -c '^GC' "$work/list.txt")" -ge 5 ] || { cat "$work/list.txt"; fail "list printed no caches"; }

"${as_user[@]}" "$cli" map "$home/sample.gpx" --out "$home/map.png" --size 320x240 2>"$work/map.err" ||
  { cat "$work/map.err"; fail "map"; }
[ "$(head -c 4 "$home/map.png" | tail -c 3)" = PNG ] || fail "map wrote no PNG"

"${as_user[@]}" "$cli" init-settings --center 46.0505,14.5055 --unit km 2>"$work/init.err" ||
  { cat "$work/init.err"; fail "init-settings"; }
[ "$(cat "$work/init.err")" = "Wrote $config/Kestrava.dat." ] || { cat "$work/init.err"; fail "init-settings wrote elsewhere"; }
"${as_user[@]}" "$cli" settings | grep "\"file\": \"$config/Kestrava.dat\"" >/dev/null || fail "settings does not read $config"

code=$(head -1 "$work/list.txt" | cut -f1)
page=$("${as_user[@]}" "$cli" page "$home/sample.gpx" "$code" --open 2>"$work/page.err") ||
  { cat "$work/page.err"; fail "page --open"; }
[[ "$page" == "$cache/"*.html ]] || fail "the page went to $page, not into $cache"
grep -q "$code" "$page" || fail "the page does not show $code"
[ "$(readlink "$cache/Images")" = "$program/Docs/Images" ] || fail "the cache folder has no link to the page images"
for _ in $(seq 300); do [ -s "$home/opened" ] && break; sleep 0.1; done
[ "$(cat "$home/opened" 2>/dev/null)" = "$page" ] || fail "xdg-open was not given the page"

# The window: loads the sample (it then notes the file to reopen in the
# state folder), and saves when told to end, as at a session's end.
touch -d '-1 minute' "$config/Kestrava.dat"
settings_before=$(stat -c %Y "$config/Kestrava.dat")
"${as_user[@]}" "$root/usr/bin/Kestrava" "$home/sample.gpx" >"$work/window.log" 2>&1 &
window=$!
for _ in $(seq 1200); do [ -s "$state/DefaultGpxFile.txt" ] && break; sleep 0.1; done
[ -s "$state/DefaultGpxFile.txt" ] || { cat "$work/window.log"; fail "the window did not load the sample"; }
kill -TERM "$window"
status=0
wait "$window" || status=$?
window=
[ "$status" = 0 ] || { cat "$work/window.log"; fail "the window ended with status $status"; }
[ "$(stat -c %Y "$config/Kestrava.dat")" -gt "$settings_before" ] || fail "the window did not save the settings"
[ -f "$config/Desktop.ini" ] || fail "the window did not keep its place in $config/Desktop.ini"
"${as_user[@]}" "$cli" settings | grep '"latitude": 46.0505' >/dev/null || fail "the saved settings lost the centre"

find "$root" -printf '%p %m %s %T@\n' | sort >"$work/tree.after"
diff "$work/tree.before" "$work/tree.after" || fail "the program tree changed"
if compgen -G "$state/*.log" >/dev/null; then
  cat "$state"/*.log
  fail "the programs logged failures"
fi
echo "the package installs, and runs from a read-only tree as a user: ok"
