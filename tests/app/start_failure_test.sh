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

# Settings (empty: no Settings.ini), what standard error must say, and what errors.log must say
# (empty: not looked at).
expect_stop() {
  local settings=$1 said=$2 logged=$3
  rm -f Settings.ini errors.log
  [ -z "$settings" ] || printf "$settings" > Settings.ini
  local rc
  rc=$(run_headless)
  [ "$rc" -ne 0 ] || fail "$settings: exit $rc"
  grep -q "$said" err.txt || fail "$settings: standard error: $(cat err.txt)"
  [ -z "$logged" ] || iconv -f CP1251 -t UTF-8 errors.log | grep -q "$logged" || fail "$settings: errors.log"
}

expect_stop "" "Settings.ini" ""
grep -q "no message box" err.txt || fail "no Settings.ini: no word about the box: $(cat err.txt)"
expect_stop 'LocomotiveType=999\r\nRoutePath=sample\r\n' "LocomotiveType=999.*523 ЧС4, 524 ЧС4 КВР, 812 ЧС8, 882 ВЛ82м, 880 ВЛ80т, 1462 М62" \
  "LocomotiveType=999"
expect_stop 'LocomotiveType=523\r\nRoutePath=nowhere\r\n' 'routes\\nowhere\\route1.trk' "route1.trk"

# What was written, not the 0 it reads as; the reason, long as it is, reaches errors.log whole, and
# the user is told where that file is.
expect_stop 'LocomotiveType=ChS4\r\nRoutePath=sample\r\nWheelDiametr=1250\r\n' "«LocomotiveType=ChS4» — нужен номер локомотива.*1462 М62" ""
said=$(head -n 1 err.txt)
logged=$(iconv -f CP1251 -t UTF-8 errors.log | tr -d '\r' | tail -n 1)
[ "${#logged}" -gt 150 ] || fail "ChS4: a short reason: $logged"
[ "$said" = "cabsim: $logged" ] || fail "ChS4: errors.log is not what standard error says: $logged"
grep -qF "(записано и в $dir/errors.log)" err.txt || fail "ChS4: errors.log's place not said: $(cat err.txt)"
expect_stop 'LocomotiveType = 882\r\nRoutePath=sample\r\n' "«LocomotiveType = 882» — пробел перед «=»" "LocomotiveType = 882"
# Control bytes in the quoted line (a NUL first) are shown as \xNN: the reason and the list of
# models follow them on standard error and in errors.log.
expect_stop 'LocomotiveType=523\000x\033\001\r\nRoutePath=sample\r\n' \
  '«LocomotiveType=523\\x00x\\x1B\\x01» — нужен номер локомотива, а не «523\\x00x\\x1B\\x01».*1462 М62' \
  'LocomotiveType=523\\x00x\\x1B\\x01».*1462 М62'

# Under X11 the box opens: a window named "cabsim" appears while the program waits for OK.
# box_width starts the program with the Settings.ini given (empty: none) and prints the box's width
# once it is laid out, or nothing. The box runs in a child process of the program's, so the program
# runs in a process group of its own, ended whole: no box is left to be found by the next start.
box_width() {
  rm -f Settings.ini
  [ -z "$1" ] || printf "$1" > Settings.ini
  setsid "$cabsim" > out.txt 2> err.txt &
  local pid=$! width=""
  for _ in $(seq 1 100); do
    if xwininfo -name cabsim > /dev/null 2>&1; then
      sleep 1  # laid out and mapped
      width=$(xwininfo -name cabsim 2> /dev/null | sed -n 's/^ *Width: //p')
      break
    fi
    kill -0 "$pid" 2> /dev/null || break  # ended without a box
    sleep 0.2
  done
  kill -- -"$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  echo "$width"
}

# On a loaded machine the X server now and then refuses the box's own connection (the program then
# says "no message box" on standard error): such a start is tried again, up to three times.
box_width_tried() {
  local width="" try
  for try in 1 2 3; do
    width=$(box_width "$1")
    [ -n "$width" ] && break
    grep -q "no message box" err.txt || break
  done
  echo "$width"
}

if [ -n "${DISPLAY:-}" ]; then
  [ -n "$(box_width_tried "")" ] || fail "no Settings.ini under X11: no box; standard error: $(cat err.txt)"
  # A long reason (the quoted line, the models, where errors.log is) is laid in lines: the box fits
  # the smallest screen the simulator runs on (1024 points), so its start and the list of models
  # are not off its edges.
  box=$(box_width_tried 'LocomotiveType=523\000x\033\001\r\nRoutePath=sample\r\n')
  [ -n "$box" ] && [ "$box" -le 1024 ] || fail "long reason under X11: box ${box:-not seen} points wide"
fi

[ "$failures" -eq 0 ] && echo "all start failures said"
exit "$failures"
