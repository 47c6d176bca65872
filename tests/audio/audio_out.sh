#!/bin/sh
# lastcircle --audio-out through the real executable: the same scenario and seed write the
# same file, a replay of a recorded run writes it again where its own command line says, and
# a file that cannot be written is an error naming it (exit 2).
bin="$1"; work="$2"
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

printf 'wait 5\ntap Background/StartGame\nframes 30\n' > "$work/menu.scenario"
for run in 1 2; do
  "$bin" --headless --quiet --seed 7 --data-dir "$work/d$run" --script "$work/menu.scenario" --audio-out "$work/run$run.wav" \
    --record "$work/run$run.jsonl" || fail "run $run exited $?"
done
[ "$(wc -c < "$work/run1.wav")" -gt 1000000 ] || fail "the file is too short: $(wc -c < "$work/run1.wav") bytes"
cmp -s "$work/run1.wav" "$work/run2.wav" || fail "the same run wrote two different files"

"$bin" --replay "$work/run1.jsonl" --audio-out "$work/replayed.wav" || fail "the replay exited $?"
cmp -s "$work/run1.wav" "$work/replayed.wav" || fail "the replay wrote another sound than the recorded run"
out=$("$bin" --replay "$work/run1.jsonl" --audio-out "$work/none/x.wav" 2>&1); code=$?
[ $code -eq 2 ] || fail "a replay with an unwritable sound file exited $code"
echo "$out" | grep -q -- "--audio-out: cannot write $work/none/x.wav" || fail "unwritable message on replay: $out"

out=$("$bin" --headless --quiet --data-dir "$work/d3" --script "$work/menu.scenario" --audio-out "$work/none/x.wav" 2>&1); code=$?
[ $code -eq 2 ] || fail "an unwritable file exited $code"
echo "$out" | grep -q -- "--audio-out: cannot write $work/none/x.wav" || fail "unwritable message: $out"
echo "audio_out: passed"
