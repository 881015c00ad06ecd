#!/usr/bin/env bash
# The floors check on a small tree: downward includes pass, an upward one fails with its file and
# line, and the same include passes once the allow-list names it. The engine may include its own
# headers only, and every floor may include the engine's.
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

mkdir -p "$tree/engine"
printf '#include "engine/files.h"\n#include <png.h>\n' >"$tree/engine/files.cpp"
printf '#include "engine/tessaroth_api.h"\n' >"$tree/base/binding.cpp"
out=$("$check" "$tree") || fail "the engine's own or an engine header failed: $out"
printf '#include "engine/files.h"\n#include "base/pascal.h"\n' >"$tree/engine/files.cpp"
out=$("$check" "$tree") && fail "the engine included the project: $out"
grep -q '^engine/files.cpp:2: engine includes base/pascal.h' <<<"$out" || fail "no engine file and line: $out"
echo "check-floors test passed"
