#!/bin/sh
# cmake --install into a scratch prefix: the client, a valid desktop entry
# whose command and icon are the installed ones.
set -e
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/vornhold.desktop"
test -x "$prefix/bin/vornhold" || { echo "client not installed"; exit 1; }
test -f "$entry" || { echo "desktop entry not installed"; exit 1; }
test -f "$prefix/share/icons/hicolor/128x128/apps/vornhold.png" || { echo "icon not installed"; exit 1; }
desktop-file-validate "$entry"
grep -qx 'Exec=vornhold' "$entry"
grep -qx 'Icon=vornhold' "$entry"
# The icon really is 128 by 128 (its PNG header).
python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); sys.exit(0 if struct.unpack('>II',d[16:24])==(128,128) else 1)" \
    "$prefix/share/icons/hicolor/128x128/apps/vornhold.png"
echo "install layout ok"
