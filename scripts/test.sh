#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, builds the normal
# configuration and runs all tests (GUI tests under a private Xvfb), then
# builds the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them again, runs the threaded tests under ThreadSanitizer, and
# smoke-runs every fuzz target. The layout of the
# sources and the one-way library graph are checked first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

# The sources' layout (.clang-format); scripts/check_format.sh --fix applies it.
bash scripts/check_format.sh

jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVH_WERROR=ON >/dev/null
bash scripts/check_layers.sh build
cmake --build build -j"$jobs"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

# A private X server for the GUI tests; -displayfd tells us its number.
# -noreset: by default Xvfb resets when its last client leaves, and a
# client connecting during that reset fails to open the display.
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dfile" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$dfile")"
rm -f "$dfile"
echo "test: Xvfb on $DISPLAY"

# Tests isolate their own configuration; keep them off the user's.
export APPDATA="$root/build/test-appdata"
mkdir -p "$APPDATA"

ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVH_SANITIZE=ON -DVH_WITH_GUI=OFF -DVH_BENCHMARKS=OFF \
  -DVH_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit --timeout 300

# The tests that start threads (the debug log, the thread helper, the
# sound-pack updater and its schedule, the speech service's connection,
# the session log's writer, the scrollback's block reserve) under
# ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVH_SANITIZE=thread -DVH_WITH_GUI=OFF \
  -DVH_BENCHMARKS=OFF -DVH_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target vh_support_tests net_file_updater_test \
  net_soundpack_schedule_test speech_service_test vh_app_core_tests display_block_reserve_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" --timeout 300 \
  -R '^(debug_log_test|SignalSafeLogfile|Threads|NginxUpdates|UpdaterFaults|UpdaterSaves|UpdaterLimits|SoundpackSchedule|SoundpackLimits|SpeechService|SessionLog|BlockReserve)\.'

# Every fuzz target for a short fixed time (scripts/fuzz.sh runs them long).
VH_FUZZ_SEED="${VH_FUZZ_SEED:-1}" bash scripts/fuzz.sh all "${VH_FUZZ_SECONDS:-30}"
echo "test: all tests passed"
