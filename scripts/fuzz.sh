#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs them.
#   bash scripts/fuzz.sh TARGET SECONDS   one target, e.g. stream_parser 900
#   bash scripts/fuzz.sh all SECONDS      every target in turn (the CI smoke run)
#   bash scripts/fuzz.sh list             names of the targets
# Extra libFuzzer flags of a target: fuzz/TARGET.options.
# Seeds: fuzz/seeds/TARGET/ from the repository plus, when ../shared/corpus
# exists, the files fuzz/seeds/TARGET.shared names, copied into a working
# corpus under build-fuzz/corpus/TARGET (never into the repository). New
# inputs the fuzzer finds stay there; crashes land in build-fuzz/crashes/.
# VH_FUZZ_SEED fixes libFuzzer's random seed (the CI smoke run uses 1, so a
# finding there replays with the same seed); unset or 0 picks a new one.
# VH_FUZZ_CPU=1 counts SECONDS as CPU time of the fuzzer rather than wall
# time, so a long run beside other work still gets its full share; the run
# is stopped with SIGINT once it has used that much and its CPU time is
# printed. VH_FUZZ_BUILD=0 skips the build (several long runs side by side).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
target="${1:-all}"
seconds="${2:-60}"

build="$root/build-fuzz"
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
if [ "$target" != "list" ] && [ "${VH_FUZZ_BUILD:-1}" != 0 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVH_FUZZ=ON -DVH_WITH_GUI=OFF -DVH_BENCHMARKS=OFF \
    -DVH_WERROR=ON >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
fi

names=()
for src in fuzz/*.cpp; do
  names+=("$(basename "$src" .cpp)")
done
if [ "$target" = "list" ]; then
  printf '%s\n' "${names[@]}"
  exit 0
fi
[ "$target" = "all" ] || names=("$target")

shared="$root/../shared/corpus"
# CPU seconds (user + system) the process PID has used so far.
cpu_seconds() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  set -- ${stat##*) }
  echo $(( (${12} + ${13}) / $(getconf CLK_TCK) ))
}

status=0
for name in "${names[@]}"; do
  exe="$build/fuzz/fuzz_$name"
  [ -x "$exe" ] || { echo "fuzz: no target $name" >&2; exit 2; }
  corpus="$build/corpus/$name"
  crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  [ -d "fuzz/seeds/$name" ] && cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
  if [ -f "fuzz/seeds/$name.shared" ] && [ -d "$shared" ]; then
    while read -r glob; do
      [ -n "$glob" ] || continue
      for f in $shared/$glob; do
        [ -f "$f" ] && cp -n "$f" "$corpus/$(echo "${f#"$shared"/}" | tr / _)"
      done
    done <"fuzz/seeds/$name.shared"
  fi
  flags=("-seed=${VH_FUZZ_SEED:-0}")
  [ -f "fuzz/dicts/$name.dict" ] && flags+=("-dict=fuzz/dicts/$name.dict")
  # fuzz/NAME.options: extra libFuzzer flags, one per line (e.g. -max_len).
  [ -f "fuzz/$name.options" ] && while read -r flag; do [ -n "$flag" ] && flags+=("$flag"); done <"fuzz/$name.options"
  echo "fuzz: $name for ${seconds}s"
  limit=$seconds
  [ "${VH_FUZZ_CPU:-0}" = 1 ] && limit=$((seconds * 20))
  rc=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$exe" "$corpus" "${flags[@]}" -max_total_time="$limit" -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=1 >"$build/$name.log" 2>&1 &
  pid=$!
  used=0
  if [ "${VH_FUZZ_CPU:-0}" = 1 ]; then
    while kill -0 "$pid" 2>/dev/null; do
      used=$(cpu_seconds "$pid")
      if [ "$used" -ge "$seconds" ]; then
        kill -INT "$pid" 2>/dev/null || true
        break
      fi
      sleep 2
    done
  fi
  wait "$pid" || rc=$?
  # 72: libFuzzer's exit after the SIGINT sent above, not a finding.
  if [ "$rc" = 72 ] && [ "$used" -ge "$seconds" ]; then
    rc=0
    echo "fuzz: $name used ${used}s of CPU"
  fi
  if [ "$rc" != 0 ]; then
    echo "fuzz: $name FAILED (see $build/$name.log and $crashes/)" >&2
    tail -n 40 "$build/$name.log" >&2
    status=1
  else
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)|cov:' "$build/$name.log" | tail -n 3
  fi
done
exit $status
