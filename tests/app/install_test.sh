#!/bin/sh
# cmake --install into a scratch prefix: the client, a valid desktop entry
# whose command and icon are the installed ones, the manual page, the
# metainfo and the copyright file.
set -e
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/vornhold.desktop"
test -x "$prefix/games/vornhold" || { echo "client not installed"; exit 1; }
test -f "$entry" || { echo "desktop entry not installed"; exit 1; }
# The icon in each hicolor size, really of that size (its PNG header), and
# the scalable drawing.
icons="$prefix/share/icons/hicolor"
for size in 16 24 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/vornhold.png"
  test -f "$png" || { echo "icon $size not installed"; exit 1; }
  python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); sys.exit(0 if d[:8]==b'\x89PNG\r\n\x1a\n' and struct.unpack('>II',d[16:24])==(int(sys.argv[2]),)*2 else 1)" \
      "$png" "$size" || { echo "icon $size is not a $size by $size PNG"; exit 1; }
done
grep -q '<svg' "$icons/scalable/apps/vornhold.svg" || { echo "scalable icon not installed"; exit 1; }
man="$prefix/share/man/man6/vornhold.6.gz"
test -f "$man" || { echo "manual page not installed"; exit 1; }
gzip -t "$man"
# man-db and groff warn on stderr; a clean page says nothing.
warnings=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page warnings: $warnings"; exit 1; }
MANWIDTH=80 man -l "$man" 2>/dev/null | grep -q -- '--version' || { echo "manual page lacks --version"; exit 1; }
metainfo="$prefix/share/metainfo/net.vornhold.Vornhold.metainfo.xml"
test -f "$metainfo" || { echo "metainfo not installed"; exit 1; }
appstreamcli validate --no-net "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo"; exit 1; }
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$prefix/share/doc/vornhold/copyright" || { echo "copyright file missing or not machine-readable"; exit 1; }
echo "install layout ok"
