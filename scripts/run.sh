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

# The demo world's sounds, made once with sox and copied into the client's
# sound-pack folder without replacing anything there.
bash tools/soundpack/make_soundpack.sh "$root/build/soundpack-demo"
pack="${APPDATA:-${XDG_CONFIG_HOME:-$HOME/.config}}/Vornhold/soundpack"
mkdir -p "$pack"
cp -rn "$root/build/soundpack-demo/." "$pack/"

port="${VORNHOLD_DEMO_PORT:-3102}"
state="$root/build/gameserver-state"
mkdir -p "$state"
rm -f "$state/port"
python3 tools/gameserver/vornhold_server.py --port "$port" --state-dir "$state" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true' EXIT
# The server writes its port file once it listens (after its certificate).
for _ in $(seq 1 300); do [ -s "$state/port" ] && break; sleep 0.1; done
[ -s "$state/port" ] || { echo "run: the local game server did not start" >&2; exit 1; }
port=$(cat "$state/port")

VORNHOLD_GAME_SERVER="127.0.0.1:$port" VORNHOLD_CA_FILE="$state/cert.pem" ./build/app/vornhold "$@"
