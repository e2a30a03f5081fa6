#!/usr/bin/env bash
# Soak run: the real client under Xvfb against the local game server's
# stream mode at full speed (coloured text, maps, vitals, chat records) for
# a fixed time. Every second the client's memory, CPU and the time its
# window takes to answer a ping go to a CSV, drawn as a PNG at the end.
# "//clear" is typed whenever another VH_SOAK_CLEAR_MB megabytes were sent,
# so the scrollback is emptied again and again and memory must come back
# to the same level each time.
#
#   bash scripts/soak.sh [MINUTES] [OUT_DIR]
#
# MINUTES defaults to 10 (hours work too: 600 for ten hours); OUT_DIR to
# build/soak (soak.csv, soak.png, summary.txt, client and server output).
# Environment: VH_SOAK_BUILD build directory (default build),
# VH_SOAK_CLEAR_MB (default 100; 0 never clears), VH_SOAK_MAX_PING_MS
# (default 100), VH_SOAK_STREAM_MB size of the generated stream file
# (default 20).
# Pass: the client never died; while the stream runs every ping was
# answered within the limit (pings in the 3 s after a "//clear" time the
# clear itself and are reported apart; no ping may go unanswered for 30 s);
# it answered the final login and quit cleanly; and its memory did not climb
# from cycle to cycle: the median peak and the median floor of the last
# third of the clear cycles stayed within 10% (plus 16 MiB) of the first
# third's (growth explained by the scrollback alone). Exit status 0 on
# pass, 1 on fail.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
minutes="${1:-10}"
out="${2:-build/soak}"
build="${VH_SOAK_BUILD:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
case "$out" in /*) ;; *) out="$root/$out" ;; esac
client="$build/app/vornhold"
ping_tool="$build/tools/window_ping"
if [ ! -x "$client" ] || [ ! -x "$ping_tool" ]; then
  export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target vornhold window_ping >/dev/null
fi
mkdir -p "$out"

name=soak
. scripts/client_run.sh
start_display

size_mb="${VH_SOAK_STREAM_MB:-20}"
stream="$build/soak-stream-${size_mb}mb.bin"
[ -s "$stream" ] || python3 tools/gameserver/make_stream.py --size-mb "$size_mb" --out "$stream" >/dev/null

seconds=$((minutes * 60))
start_server "$out/server.out" --stream "$stream" --stream-seconds "$seconds" --stream-login Soaker --once
start_client "$client" "$out/client.out"

window=""
for _ in $(seq 1 200); do
  window=$(xdotool search --onlyvisible --pid "$client_pid" --name Vornhold 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "soak: client window not found" >&2; cat "$out/client.out" >&2; exit 1; }

python3 scripts/soak_monitor.py --pid "$client_pid" --window "$window" --ping-tool "$ping_tool" \
  --state "$work/state" --seconds "$seconds" --clear-mb "${VH_SOAK_CLEAR_MB:-100}" \
  --max-ping-ms "${VH_SOAK_MAX_PING_MS:-100}" --out "$out"
