#!/usr/bin/env bash
# Latency of the real client as a player feels it: from the server's write
# of a line to the screen's damage report, and from a key press to the line
# at the server, idle and over a 5 MB/s background stream (see
# latency_bench.cpp).
#
#   bash bench/latency/latency_bench.sh [BUILD_DIR] [LINES] [CLIENT]
#
# BUILD_DIR (relative to the project or absolute) defaults to build; CLIENT
# defaults to BUILD_DIR/app/vornhold (give another build's client to compare).
# Without DISPLAY a private Xvfb is started.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build="${1:-build}"
lines="${2:-80}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
client="${3:-$build/app/vornhold}"
tool="$build/bench/latency/latency_bench"
[ -x "$client" ] || { echo "latency_bench: no client at $client" >&2; exit 1; }
[ -x "$tool" ] || { echo "latency_bench: no tool at $tool (build the latency_bench target)" >&2; exit 1; }

name=latency_bench
. scripts/client_run.sh
start_display

mkdir -p "$work/state" "$work/appdata" "$work/tmp"
python3 -c 'import sys; sys.path.insert(0, "tools/gameserver"); import certs; certs.ensure_certificate(sys.argv[1], lambda m: None)' \
  "$work/state"
APPDATA="$work/appdata" TMPDIR="$work/tmp" CLIENT_LOG="$work/client.out" \
  "$tool" "$client" "$work/state/cert.pem" "$work/state/key.pem" "$lines" "${LATENCY_SEED:-1}"
