#!/usr/bin/env bash
# End-to-end stream benchmark: the local game server's stream mode sends
# 20 MB of realistic game output (coloured text with tags) to the real
# client, then a "login" record; the time runs until the client's status
# report ("kxlstatus") answers it. Prints the server's measurement, MB/s,
# the client's peak memory and CPU time, then types "//clear" and prints
# its resident memory before the stream, after it and after the clear.
#
#   bash bench/app/stream_bench.sh [BUILD_DIR] [SIZE_MB]
#
# With PANEL_TAGS_EVERY=N in the environment the stream also carries one
# panel record ("hp", "group" or "skystate" in turn) for every N lines.
# With SCREEN_READER_MODE=1 the client starts in screen reader mode (the
# game text also goes to its native text control).
# With AUTOMATION_TRIGGERS=N the client starts with N triggers of the last
# character: half literal words, half patterns with groups. One word ("rat",
# in about 9 % of the lines) colours its match and one pattern (in about
# 1 %) sends a command; the rest watch for what the stream never says.
# AUTOMATION_FIRING=0 makes those two watch for words the stream never says
# too: the cost of the triggers watching, without the work their actions ask.
# With SESSION_LOG=text or SESSION_LOG=html the client logs the session to
# its log folder in that format (the log's size is printed).
# With PERF_DATA=FILE the client is profiled while the stream runs
# (PERF_FREQ samples a second, default 5000; PERF_CALLGRAPH fp or dwarf).
#
# BUILD_DIR (relative to the project or absolute) defaults to build; the
# client is BUILD_DIR/app/vornhold, the generated stream is kept there.
# Without DISPLAY a private Xvfb is started.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build="${1:-build}"
size_mb="${2:-20}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
client="$build/app/vornhold"
[ -x "$client" ] || { echo "stream_bench: no client at $client (build the vornhold target first)" >&2; exit 1; }

name=stream_bench
. scripts/client_run.sh
start_display

panel_tags="${PANEL_TAGS_EVERY:-0}"
stream="$build/bench-stream-${size_mb}mb.bin"
[ "$panel_tags" -gt 0 ] && stream="$build/bench-stream-${size_mb}mb-panels${panel_tags}.bin"
[ -s "$stream" ] || python3 tools/gameserver/make_stream.py --size-mb "$size_mb" --out "$stream" \
  --panel-tags-every "$panel_tags" >/dev/null

start_server "$work/server.out" --stream "$stream" --once
if [ "${SCREEN_READER_MODE:-0}" = 1 ]; then
  mkdir -p "$work/appdata/Vornhold"
  printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<system_config_list>\n  <screen_reader_mode>1</screen_reader_mode>\n</system_config_list>\n' \
    >"$work/appdata/Vornhold/vornhold.cfg"
fi
if [ "${AUTOMATION_TRIGGERS:-0}" -gt 0 ]; then
  mkdir -p "$work/appdata/Vornhold/char_configs"
  python3 - "$work/appdata/Vornhold" "$AUTOMATION_TRIGGERS" "${AUTOMATION_FIRING:-1}" <<'PY'
import sys
folder, count, firing = sys.argv[1], int(sys.argv[2]), sys.argv[3] != "0"
head = '<?xml version="1.0" encoding="ISO-8859-1"?>\n'
with open(folder + "/vornhold.cfg", "w") as f:
    f.write(head + "<system_config_list>\n  <curr_config>Streamer</curr_config>\n</system_config_list>\n")
seen = ["rat"] if firing else []
groups = ["^(\\w+) whispers (\\w+)", "(\\w+) shouts (\\w+) river", "^Tavern (\\w+)$",
          "coin (\\w+) (\\w+) market", "(\\d+) (\\d+) (\\d+)"]
matching = 1 if firing else 0
triggers = []
for i in range(count // 2):
    word = seen[i] if i < len(seen) else "goblin%d" % i
    triggers.append((word, "color bright yellow"))
for i in range(count - count // 2):
    pattern = groups[i] if i < matching else "zq%d %s" % (i, groups[i % len(groups)])
    triggers.append((pattern, "say $1" if i == 0 else "color line cyan"))
esc = lambda t: t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
with open(folder + "/char_configs/Streamer.auto.xml", "w") as f:
    f.write(head + "<automation>\n")
    for p, a in triggers:
        f.write("<trigger><pattern>%s</pattern><action>%s</action></trigger>\n" % (esc(p), esc(a)))
    f.write("</automation>\n")
PY
fi
session_log="${SESSION_LOG:-}"
if [ -n "$session_log" ]; then
  # The current character has "Log Sessions to File" on.
  format=0
  [ "$session_log" = html ] && format=1
  mkdir -p "$work/appdata/Vornhold/char_configs"
  printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<system_config_list>\n  <curr_config>Bench</curr_config>\n</system_config_list>\n' \
    >"$work/appdata/Vornhold/vornhold.cfg"
  printf '<single_config>\n  <name>Bench</name>\n  <log_sessions>1</log_sessions>\n  <log_format>%d</log_format>\n</single_config>\n' \
    "$format" >"$work/appdata/Vornhold/char_configs/Bench.cfg"
fi
start_client "$client" "$work/client.out"

# CPU seconds the client's threads have used so far (their schedstat
# counts nanoseconds, where utime + stime move in 10 ms steps).
cpu_seconds() {
  cat /proc/"$client_pid"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.4f", s / 1e9 }'
}
# The stream starts right after the greeting reaches the server.
for _ in $(seq 1 3000); do
  grep -q "_Tarnlink" "$work/state/received.log" 2>/dev/null && break
  sleep 0.01
done
cpu_start=$(cpu_seconds)
perf_pid=
if [ -n "${PERF_DATA:-}" ]; then
  perf record -q -F "${PERF_FREQ:-5000}" --call-graph "${PERF_CALLGRAPH:-fp}" -p "$client_pid" -o "$PERF_DATA" >/dev/null 2>&1 &
  perf_pid=$!
  pids+=($perf_pid)
fi
rss_mib() { awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$client_pid/status" 2>/dev/null || echo 0; }
rss_start=$(rss_mib)

peak_kb=0
for _ in $(seq 1 1200); do
  if [ -r "/proc/$client_pid/status" ]; then
    kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$client_pid/status")
    [ -n "$kb" ] && [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
  fi
  [ -s "$work/state/stream-result.txt" ] && break
  sleep 0.1
done
result=$(cat "$work/state/stream-result.txt" 2>/dev/null || echo "FAIL: no result")
cpu_end=$(cpu_seconds)
if [ -n "$perf_pid" ]; then
  kill -INT "$perf_pid" 2>/dev/null || true
  wait "$perf_pid" 2>/dev/null || true
fi
kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$client_pid/status" 2>/dev/null || echo 0)
[ -n "$kb" ] && [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb

echo "stream: $result"
[ "${AUTOMATION_TRIGGERS:-0}" -gt 0 ] &&
  echo "lines the triggers sent: $(grep -c '^say ' "$work/state/received.log" || true)"
if [ -n "$session_log" ]; then
  echo "session log ($session_log): $(du -sb "$work/appdata/Vornhold/logs" 2>/dev/null | cut -f1) bytes"
fi
echo "client peak memory (VmHWM): $((peak_kb / 1024)) MiB"
awk -v a="$cpu_start" -v b="$cpu_end" -v mb="$size_mb" \
  'BEGIN { s = b - a; printf "client CPU time for the stream: %.3f s (%.1f MB per CPU second)\n", s, (s > 0 ? mb / s : 0) }'
case "$result" in FAIL*) exit 1 ;; esac

# Memory after "//clear": typed into the input line; the scrollback's
# blocks go back to the system at once, so the figure settles within a
# second or two.
rss_full=$(rss_mib)
window=$(xdotool search --onlyvisible --pid "$client_pid" --name Vornhold 2>/dev/null | head -n1 || true)
if [ -n "$window" ]; then
  xdotool mousemove --window "$window" 300 200 windowfocus --sync "$window" type --delay 5 "//clear" >/dev/null 2>&1 || true
  xdotool key Return >/dev/null 2>&1 || true
  rss_cleared=$rss_full
  for _ in $(seq 1 50); do
    sleep 0.2
    rss_cleared=$(rss_mib)
    [ "$rss_cleared" -lt $(((rss_full + rss_start) / 2)) ] && { sleep 1; rss_cleared=$(rss_mib); break; }
  done
  echo "client memory (VmRSS): ${rss_start} MiB before the stream, ${rss_full} MiB after it, ${rss_cleared} MiB after //clear"
else
  echo "client memory (VmRSS): ${rss_start} MiB before the stream, ${rss_full} MiB after it (window not found, no //clear)"
fi
