#!/bin/sh
# The installed-style client's command line without a display: --help and
# --version answer on standard output with status 0; anything else without a
# display is one clear line and status 1.
set -u
client=$1
version=$2
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
fail() { echo "FAIL: $*"; echo "stdout:"; cat "$out"; echo "stderr:"; cat "$err"; exit 1; }

run() { env -u DISPLAY -u WAYLAND_DISPLAY "$client" "$@" >"$out" 2>"$err"; }

run --version
status=$?
[ $status -eq 0 ] || fail "--version exit status $status"
[ "$(cat "$out")" = "vornhold $version" ] || fail "--version output"
[ ! -s "$err" ] || fail "--version wrote to standard error"

run -n --help
status=$?
[ $status -eq 0 ] || fail "--help exit status $status"
grep -q '^Usage: vornhold' "$out" || fail "--help has no usage line"
grep -q -- '--version' "$out" || fail "--help does not list --version"
[ ! -s "$err" ] || fail "--help wrote to standard error"

for display in "" ":987"; do
  if [ -n "$display" ]; then
    DISPLAY=$display "$client" -x >"$out" 2>"$err"
  else
    run -x
  fi
  status=$?
  [ $status -eq 1 ] || fail "no display ($display): exit status $status"
  [ "$(wc -l <"$err")" -eq 1 ] || fail "no display ($display): not one line on standard error"
  grep -q '^vornhold: no display: set DISPLAY' "$err" || fail "no display ($display): message"
done
echo "command line ok"
