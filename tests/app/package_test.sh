#!/bin/sh
# The Debian package end to end: cpack makes it, lintian finds no error in
# it, dpkg installs it, the installed client answers --version and reaches
# the local game server's login prompt on this display, and dpkg -r takes
# every file of it away again. It installs into the machine, so it needs
# root (the test command runs as root in CI) and skips otherwise.
set -u
build=$1
source=$2
version=$3
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
[ -n "${DISPLAY:-}" ] || skip "no DISPLAY for the installed client"
if dpkg-query -W -f='${Status}' vornhold 2>/dev/null | grep -q "installed"; then
  skip "a vornhold package is installed already; this test would replace it"
fi

work=$(mktemp -d)
server_pid=""
client_pid=""
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wait 2>/dev/null
  # Never leave the package behind, whatever failed.
  if dpkg-query -W -f='${Status}' vornhold 2>/dev/null | grep -q "installed"; then
    dpkg -P vornhold >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds or the time is up.
wait_for() {
  limit=$(($1 * 10))
  shift
  n=0
  while ! "$@"; do
    n=$((n + 1))
    [ $n -lt $limit ] || return 1
    sleep 0.1
  done
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$work/pkg/vornhold_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/pkg"; fail "no vornhold_${version}_amd64.deb"; }
dpkg-deb -f "$deb" Depends | grep -q 'libwxgtk3.2' || fail "dependencies were not computed"
lintian --fail-on error "$deb" || fail "lintian reports errors"

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
dpkg -L vornhold >"$work/files"
# What the package owns beyond the shared folders (/usr, /usr/share...).
: >"$work/owned"
while read -r path; do
  if [ ! -d "$path" ] || [ "$path" = /usr/share/doc/vornhold ]; then echo "$path" >>"$work/owned"; fi
done <"$work/files"
for f in /usr/games/vornhold /usr/share/applications/vornhold.desktop \
    /usr/share/man/man6/vornhold.6.gz /usr/share/metainfo/net.vornhold.Vornhold.metainfo.xml \
    /usr/share/doc/vornhold/copyright /usr/share/icons/hicolor/scalable/apps/vornhold.svg \
    /usr/share/icons/hicolor/16x16/apps/vornhold.png /usr/share/icons/hicolor/24x24/apps/vornhold.png \
    /usr/share/icons/hicolor/32x32/apps/vornhold.png /usr/share/icons/hicolor/48x48/apps/vornhold.png \
    /usr/share/icons/hicolor/64x64/apps/vornhold.png /usr/share/icons/hicolor/128x128/apps/vornhold.png \
    /usr/share/icons/hicolor/256x256/apps/vornhold.png; do
  grep -qx "$f" "$work/owned" || fail "package lacks $f"
done
desktop-file-validate /usr/share/applications/vornhold.desktop || fail "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/net.vornhold.Vornhold.metainfo.xml ||
  fail "metainfo"

[ "$(env -u DISPLAY /usr/games/vornhold --version)" = "vornhold $version" ] ||
  fail "installed --version"

# The installed client against the local game server, to its login prompt.
mkdir -p "$work/state" "$work/appdata" "$work/tmp"
python3 "$source/tools/gameserver/vornhold_server.py" --port 0 --state-dir "$work/state" \
  >"$work/server.log" 2>&1 &
server_pid=$!
wait_for 20 test -s "$work/state/port" || { cat "$work/server.log"; fail "server did not start"; }
APPDATA="$work/appdata" TMPDIR="$work/tmp" \
  VORNHOLD_GAME_SERVER="127.0.0.1:$(cat "$work/state/port")" \
  VORNHOLD_CA_FILE="$work/state/cert.pem" VORNHOLD_WEB_SERVER=127.0.0.1:1 \
  VORNHOLD_TRANSCRIPT="$work/transcript.txt" \
  /usr/games/vornhold --no-such-option >"$work/client.out" 2>&1 &
client_pid=$!
prompt() { grep -q "By what name" "$work/transcript.txt" 2>/dev/null; }
wait_for 60 prompt || { cat "$work/client.out"; fail "no login prompt from the installed client"; }
[ "$(grep -c 'ignoring unknown arguments: --no-such-option$' "$work/client.out")" -eq 1 ] ||
  { cat "$work/client.out"; fail "the unknown option is not listed once"; }
kill "$client_pid"
wait "$client_pid" 2>/dev/null
client_pid=""

dpkg -r vornhold >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
left=""
while read -r path; do
  [ -e "$path" ] && left="$left $path"
done <"$work/owned"
[ -z "$left" ] || fail "left after removal:$left"
echo "package ok"
