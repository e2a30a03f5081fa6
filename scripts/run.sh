#!/usr/bin/env bash
# Builds the client, starts the local game server on loopback and runs the
# client pointed at it (trusting the server's generated certificate).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target vornhold

# The demo world's sounds, made once with sox, served by the local web
# server; the client's sound-pack updater fetches them a few seconds after
# start (into its sound-pack folder, with their manifest).
bash tools/soundpack/make_soundpack.sh "$root/build/soundpack-demo"

port="${VORNHOLD_DEMO_PORT:-3102}"
state="$root/build/gameserver-state"
mkdir -p "$state"
rm -f "$state/port" "$state/web-port"
python3 tools/gameserver/webserver.py --pack "$root/build/soundpack-demo" --port "${VORNHOLD_DEMO_WEB_PORT:-0}" \
  --state-dir "$state" &
web_pid=$!
python3 tools/gameserver/vornhold_server.py --port "$port" --state-dir "$state" &
server_pid=$!
trap 'kill $server_pid $web_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do [ -s "$state/web-port" ] && break; sleep 0.1; done
[ -s "$state/web-port" ] || { echo "run: the local web server did not start" >&2; exit 1; }
web_port=$(cat "$state/web-port")
# The server writes its port file once it listens (after its certificate).
for _ in $(seq 1 300); do [ -s "$state/port" ] && break; sleep 0.1; done
[ -s "$state/port" ] || { echo "run: the local game server did not start" >&2; exit 1; }
port=$(cat "$state/port")

VORNHOLD_GAME_SERVER="127.0.0.1:$port" VORNHOLD_WEB_SERVER="127.0.0.1:$web_port" VORNHOLD_CA_FILE="$state/cert.pem" ./build/app/vornhold "$@"
