#!/bin/sh
# lastcircle's window at the command line: the faults exit 2 with one clear line and write
# nothing; --screenshot and the scenario's screenshot write PNGs without a display.
bin="$1"; work="$2"
rm -rf "$work"; mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

# No display to be had: the cause, the way out, exit 2, no data folder made.
out=$(SDL_VIDEODRIVER=nosuchdriver "$bin" --data-dir "$work/none" 2>&1); code=$?
[ "$code" = 2 ] || fail "no display: exit $code, want 2 ($out)"
echo "$out" | grep -q -- "--headless" || fail "no display: the message does not name --headless: $out"
[ "$(echo "$out" | wc -l)" = 1 ] || fail "no display: more than one line: $out"
[ ! -e "$work/none" ] || fail "no display: the data folder was made"

# No display and no driver named: said as such, not drawn offscreen unseen.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --data-dir "$work/none2" 2>&1); code=$?
[ "$code" = 2 ] || fail "no display, no driver: exit $code, want 2 ($out)"
echo "$out" | grep -q "no display" || fail "no display, no driver: $out"
[ "$(echo "$out" | wc -l)" = 1 ] || fail "no display, no driver: more than one line: $out"
[ ! -e "$work/none2" ] || fail "no display, no driver: the data folder was made"

export SDL_VIDEODRIVER=offscreen
# These runs check exit codes and files. Leaks are checked in lc_render_tests: LeakSanitizer's
# thread tracer has been seen to crash now and then at the exit of a process that drew with
# the software rasteriser under load, which would fail this script for no fault of ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# An unwritable screenshot path: exit 2 before anything runs.
out=$("$bin" --quiet --data-dir "$work/bad" --screenshot "$work/missing/shot.png" --at 3 2>&1); code=$?
[ "$code" = 2 ] || fail "unwritable screenshot: exit $code, want 2 ($out)"
echo "$out" | grep -q "cannot write" || fail "unwritable screenshot: $out"
[ ! -e "$work/bad" ] || fail "unwritable screenshot: the data folder was made"
"$bin" --headless --screenshot "$work/x.png" --at 3 >/dev/null 2>&1; code=$?
[ "$code" = 2 ] || fail "--screenshot with --headless: exit $code, want 2"

# --screenshot FILE --at FRAME writes a PNG and exits 0.
"$bin" --quiet --width 320 --height 180 --data-dir "$work/shot" --scene 1 --screenshot "$work/menu.png" --at 3 \
  || fail "--screenshot exited $?"
head -c 8 "$work/menu.png" | od -An -c | grep -q "P   N   G" || fail "--screenshot wrote no PNG"

# With a script or the bot, --screenshot --at FRAME writes that frame and exits there: the
# script's later lines and the bot's match never run.
printf 'frames 2\nframes 600\nexpect scene 99\n' > "$work/long.scenario"
out=$("$bin" --width 320 --height 180 --data-dir "$work/s4" --scene 1 --script "$work/long.scenario" \
  --screenshot "$work/at.png" --at 3 2>&1) || fail "--screenshot with --script exited $? ($out)"
[ -s "$work/at.png" ] || fail "--screenshot with --script wrote nothing"
echo "$out" | grep -q "expected scene 99" && fail "--screenshot with --script ran on past its frame: $out"
out=$("$bin" --width 320 --height 180 --data-dir "$work/s5" --autoplay --matches 1 --match-limit 5 \
  --screenshot "$work/bot.png" --at 5 2>&1) || fail "--screenshot with --autoplay exited $? ($out)"
[ -s "$work/bot.png" ] || fail "--screenshot with --autoplay wrote nothing"
echo "$out" | grep -q "match 1:" && fail "--screenshot with --autoplay ran on past its frame: $out"

# The scenario command writes one; headless it fails as a check (exit 1); a bad path exits 2.
printf 'frames 2\nscreenshot "%s"\n' "$work/scenario.png" > "$work/ok.scenario"
"$bin" --quiet --width 320 --height 180 --data-dir "$work/s1" --scene 1 --script "$work/ok.scenario" \
  || fail "scenario screenshot exited $?"
[ -s "$work/scenario.png" ] || fail "scenario screenshot wrote nothing"
out=$("$bin" --headless --data-dir "$work/s2" --scene 1 --script "$work/ok.scenario" 2>&1); code=$?
[ "$code" = 1 ] || fail "headless scenario screenshot: exit $code, want 1"
echo "$out" | grep -q "needs the window" || fail "headless scenario screenshot: $out"
printf 'frames 1\nscreenshot "%s"\n' "$work/missing/x.png" > "$work/bad.scenario"
out=$("$bin" --width 320 --height 180 --data-dir "$work/s3" --scene 1 --script "$work/bad.scenario" 2>&1); code=$?
[ "$code" = 2 ] || fail "scenario screenshot to a missing folder: exit $code, want 2 ($out)"
echo "$out" | grep -q "bad.scenario:2: cannot write" || fail "scenario screenshot to a missing folder: $out"
echo "window runs: all checks passed"
