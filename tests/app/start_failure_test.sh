#!/usr/bin/env bash
# cabsim started where it cannot run says so where the user looks: one line on standard error, a
# message box (under X11: a window named "cabsim"), errors.log for a run that cannot start, and a
# non-zero exit. Run under Xvfb: tests/app/start_failure_test.sh build/bin/cabsim
set -u
cabsim=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Without a display no box can open: the line on standard error says so and why.
run_headless() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$cabsim" > out.txt 2> err.txt
  echo $?
}

rc=$(run_headless)
[ "$rc" -ne 0 ] || fail "no Settings.ini: exit $rc"
grep -q "Settings.ini" err.txt || fail "no Settings.ini: standard error: $(cat err.txt)"
grep -q "no message box" err.txt || fail "no Settings.ini: no word about the box: $(cat err.txt)"

printf 'LocomotiveType=999\r\nRoutePath=sample\r\n' > Settings.ini
rc=$(run_headless)
[ "$rc" -ne 0 ] || fail "type 999: exit $rc"
grep -q "LocomotiveType=999.*523 ЧС4, 524 ЧС4 КВР, 1462 М62" err.txt || fail "type 999: $(cat err.txt)"
iconv -f CP1251 -t UTF-8 errors.log | grep -q "LocomotiveType=999" || fail "type 999: errors.log: $(cat errors.log)"

printf 'LocomotiveType=812\r\nRoutePath=sample\r\n' > Settings.ini
rc=$(run_headless)
[ "$rc" -ne 0 ] || fail "type 812: exit $rc"
grep -q "LocomotiveType=812 (ЧС8) ещё не готов" err.txt || fail "type 812: $(cat err.txt)"

printf 'LocomotiveType=523\r\nRoutePath=nowhere\r\n' > Settings.ini
rc=$(run_headless)
[ "$rc" -ne 0 ] || fail "no track: exit $rc"
grep -q 'routes\\nowhere\\route1.trk' err.txt || fail "no track: $(cat err.txt)"
iconv -f CP1251 -t UTF-8 errors.log | grep -q "route1.trk" || fail "no track: errors.log"

# Under X11 the box opens: a window named "cabsim" appears while the program waits for OK.
if [ -n "${DISPLAY:-}" ]; then
  rm -f Settings.ini
  "$cabsim" > out.txt 2> err.txt &
  pid=$!
  seen=0
  for _ in $(seq 1 100); do
    if xwininfo -root -tree 2> /dev/null | grep -q '"cabsim"'; then
      seen=1
      break
    fi
    sleep 0.2
  done
  kill "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  [ "$seen" -eq 1 ] || fail "no Settings.ini under X11: no box; standard error: $(cat err.txt)"
fi

[ "$failures" -eq 0 ] && echo "all start failures said"
exit "$failures"
