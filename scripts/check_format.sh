#!/usr/bin/env bash
# Checks the layout of the C and C++ sources against .clang-format and fails
# naming every file that differs. Without file arguments it takes every
# tracked *.cpp, *.h and *.c; generated sources are always left out.
#   scripts/check_format.sh [--fix] [file...]
# --fix rewrites the differing files in place instead. CLANG_FORMAT names
# the binary (default clang-format); it must be version 14, as other
# versions lay the same code out differently.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd -P)
style="$root/.clang-format"
# Written by panels/images/make_images.sh.
generated=("$root/panels/image_data.cpp")

fix=0
files=()
for arg in "$@"; do
  case "$arg" in
    --fix) fix=1 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "check_format: unknown option $arg" >&2; exit 2 ;;
    # Only C and C++ sources: clang-format would rewrite a script too.
    *.cpp|*.h|*.c) files+=("$arg") ;;
    *) ;;
  esac
done

clang_format=${CLANG_FORMAT:-clang-format}
if ! version=$("$clang_format" --version 2>/dev/null); then
  echo "check_format: $clang_format not found (scripts/setup.sh installs it)" >&2
  exit 2
fi
if ! [[ "$version" =~ version\ 14\. ]]; then
  echo "check_format: needs clang-format 14, found: $version" >&2
  exit 2
fi

if [ ${#files[@]} -eq 0 ]; then
  if ! listed=$(git -C "$root" ls-files -- '*.cpp' '*.h' '*.c'); then
    echo "check_format: cannot list the tracked files" >&2
    exit 2
  fi
  while IFS= read -r f; do
    [ -n "$f" ] && files+=("$root/$f")
  done <<< "$listed"
fi

# Drops the generated files and stops on a path that is not a file.
checked=()
for f in "${files[@]}"; do
  if [ ! -f "$f" ]; then
    echo "check_format: no such file: $f" >&2
    exit 2
  fi
  full=$(realpath "$f")
  skip=0
  for g in "${generated[@]}"; do
    [ "$full" = "$g" ] && skip=1
  done
  [ $skip -eq 0 ] && checked+=("$f")
done
[ ${#checked[@]} -eq 0 ] && exit 0

# One clang-format per file, in parallel. Prints "differs <file>" for a
# layout difference and "error <file>: <message>" when clang-format itself
# fails, so that a crash never passes for a clean file.
check_one() {
  local out
  out=$("$clang_format" --dry-run --Werror --ferror-limit=1 --style="file:$style" "$1" 2>&1)
  local rc=$?
  if [ $rc -eq 0 ]; then return 0; fi
  if [[ "$out" == *"[-Wclang-format-violations]"* ]]; then
    printf 'differs %s\n' "$1"
  else
    printf 'error %s: %s\n' "$1" "$(printf '%s' "$out" | head -n1)"
  fi
}
export -f check_one
export clang_format style

jobs=$(nproc 2>/dev/null || echo 2)
report=$(printf '%s\0' "${checked[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'check_one "$1"' _ | sort)

differing=()
errors=0
while IFS= read -r line; do
  case "$line" in
    "differs "*) differing+=("${line#differs }") ;;
    "error "*) echo "check_format: ${line#error }" >&2; errors=1 ;;
  esac
done <<< "$report"
[ $errors -ne 0 ] && exit 2

if [ ${#differing[@]} -eq 0 ]; then
  exit 0
fi

if [ $fix -eq 1 ]; then
  if ! "$clang_format" -i --style="file:$style" "${differing[@]}"; then
    echo "check_format: clang-format -i failed" >&2
    exit 2
  fi
  for f in "${differing[@]}"; do
    echo "check_format: formatted ${f#"$root"/}"
  done
  exit 0
fi

for f in "${differing[@]}"; do
  echo "check_format: not formatted: ${f#"$root"/}"
done
echo "check_format: ${#differing[@]} file(s) differ; --fix rewrites them" >&2
exit 1
