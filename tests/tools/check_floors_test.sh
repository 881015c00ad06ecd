#!/usr/bin/env bash
# The floors check on a small tree: downward includes pass, an upward one fails with its file and
# line, and the same include passes once the allow-list names it.
set -u
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/base" "$tree/core" "$tree/cab" "$tree/tools"
printf '#include "base/pascal.h"\n' >"$tree/core/air.cpp"
printf '#include "core/air.h"\n#include "base/pascal.h"\n' >"$tree/cab/input.cpp"
printf '// nothing\n#include "cab/input.h"\n' >"$tree/core/solver.cpp"
fail() { echo "FAIL: $*"; exit 1; }

out=$("$check" "$tree") && fail "an upward include passed: $out"
grep -q '^core/solver.cpp:2: core includes cab/input.h' <<<"$out" || fail "no file and line: $out"
[ "$(grep -c 'from the floor above' <<<"$out")" -eq 1 ] || fail "a downward include was reported: $out"

printf 'core/solver.cpp  cab/input.h  the reason\n' >"$tree/tools/floors-allow.txt"
out=$("$check" "$tree") || fail "an allowed include failed: $out"
echo "check-floors test passed"
