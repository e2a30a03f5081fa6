#!/usr/bin/env bash
# scripts/check_layers.sh on a tiny three-library tree, once clean and once
# per kind of fault (the exact report line), then on the real tree of the
# build folder given as $1.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tab=$'\t'

# vh_low <- vh_mid (toolkit-free) <- vh_gui (links the toolkit); mid.h
# needs low.h, so vh_mid links vh_low PUBLIC.
make_tree() {
  local t=$1
  mkdir -p "$t/low" "$t/mid" "$t/gui" "$t/build"
  printf '#pragma once\n' >"$t/low/low.h"
  printf '#include "low/low.h"\n' >"$t/low/low.cpp"
  printf '#include "low/low.h"\n' >"$t/mid/mid.h"
  printf '#include "mid/mid.h"\n' >"$t/mid/mid.cpp"
  printf '#pragma once\n' >"$t/gui/gui.h"
  printf '#include "gui/gui.h"\n#include "mid/mid.h"\n#include <wx/window.h>\n' >"$t/gui/gui.cpp"
  cat >"$t/build/layers.txt" <<EOF
root${tab}$t
toolkit${tab}vh_wx
layer${tab}core${tab}vh_low
layer${tab}core${tab}vh_mid
layer${tab}toolkit${tab}vh_gui
target${tab}vh_wx${tab}INTERFACE_LIBRARY${tab}
target${tab}vh_low${tab}STATIC_LIBRARY${tab}low
source${tab}vh_low${tab}low/low.cpp
target${tab}vh_mid${tab}STATIC_LIBRARY${tab}mid
links${tab}vh_mid${tab}vh_low
public${tab}vh_mid${tab}vh_low
source${tab}vh_mid${tab}mid/mid.cpp
target${tab}vh_gui${tab}STATIC_LIBRARY${tab}gui
links${tab}vh_gui${tab}vh_mid${tab}vh_wx
public${tab}vh_gui${tab}\$<LINK_ONLY:vh_mid>${tab}\$<LINK_ONLY:vh_wx>
source${tab}vh_gui${tab}gui/gui.cpp
EOF
}

failures=0
n=0
# One fresh tree, one change made in it, and the one line the check must
# print (none: the check passes).
check_case() {
  local name=$1 change=$2 expected=$3 tree out rc=0 want_rc=1
  n=$((n + 1))
  tree="$work/$n"
  make_tree "$tree"
  (cd "$tree" && eval "$change")
  out=$(bash "$check" "$tree/build" 2>/dev/null) || rc=$?
  [ -z "$expected" ] && want_rc=0
  if [ "$rc" != "$want_rc" ] || { [ -n "$expected" ] && [ "$out" != "$expected" ]; }; then
    echo "FAIL $name: exit $rc (want $want_rc), printed:"
    echo "$out"
    [ -n "$expected" ] && echo "wanted: $expected"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check_case 'clean' ':' ''
check_case 'upward include' \
  'echo "#include \"mid/mid.h\"" >>low/low.cpp' \
  'low/low.cpp:2: includes "mid/mid.h" of vh_mid, but vh_low does not depend on vh_mid'
check_case 'toolkit header in a core' \
  'echo "#include <wx/string.h>" >>mid/mid.cpp' \
  'mid/mid.cpp:2: includes <wx/string.h> in vh_mid, a toolkit-free library'
check_case 'core links the toolkit' \
  'sed -i "s/^links\tvh_mid\tvh_low$/&\tvh_wx/" build/layers.txt' \
  'vh_mid links vh_wx, but it is a toolkit-free library'
check_case 'upward link' \
  'printf "links\tvh_low\tvh_mid\n" >>build/layers.txt' \
  'vh_low links vh_mid, which is not below it in the layer order'
check_case 'public header, private link' \
  'sed -i "/^public\tvh_mid/d" build/layers.txt' \
  'mid/mid.h:1: header includes "low/low.h" of vh_low, but vh_mid links vh_low only privately'
check_case 'header of no library' \
  'touch mid/extra.h; echo "#include \"mid/extra.h\"" >>mid/mid.cpp' \
  'mid/mid.cpp:2: includes "mid/extra.h", which belongs to no library'

# No manifest: a clear refusal, not a pass.
rc=0
bash "$check" "$work/none" >/dev/null 2>&1 || rc=$?
if [ "$rc" != 2 ]; then
  echo "FAIL missing manifest: exit $rc (want 2)"
  failures=$((failures + 1))
fi

if bash "$check" "$build"; then
  echo "ok   the real tree"
else
  echo "FAIL the real tree"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ]
