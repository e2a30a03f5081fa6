# Sourced by the scripts that run the real client against the local game
# server (the soak run, the stream benchmark) from the project root. It
# makes $work, a scratch folder removed at exit together with everything
# started here ($pids); messages start with "$name: ".

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X server unless DISPLAY names one; -displayfd tells its number.
start_display() {
  [ -z "${DISPLAY:-}" ] || return 0
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
}

# start_server LOG ARGS...: the local game server on a free loopback port
# with its state in $work/state; returns once the port is known.
start_server() {
  local log=$1
  shift
  python3 tools/gameserver/vornhold_server.py --port 0 --state-dir "$work/state" "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 200); do [ -s "$work/state/port" ] && break; sleep 0.1; done
  [ -s "$work/state/port" ] || { echo "$name: server did not start" >&2; cat "$log" >&2; exit 1; }
}

# start_client CLIENT LOG: the client against that server with settings and
# temporary files of its own; sets client_pid.
start_client() {
  mkdir -p "$work/appdata" "$work/tmp"
  APPDATA="$work/appdata" TMPDIR="$work/tmp" \
    VORNHOLD_GAME_SERVER="127.0.0.1:$(cat "$work/state/port")" \
    VORNHOLD_CA_FILE="$work/state/cert.pem" "$1" >"$2" 2>&1 &
  client_pid=$!
  pids+=($client_pid)
}
