#!/bin/sh
# Recording a run and playing it back, through the real executable.
bin="$1"; work="$2"
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
clock='2026-12-23 10:00:00'

# The tour, recorded twice from fresh folders, gives the same recording byte for byte.
"$bin" --headless --quiet --data-dir "$work/a" --clock "$clock" --record "$work/tour.jsonl" || fail "recording the tour"
"$bin" --headless --quiet --data-dir "$work/b" --clock "$clock" --record "$work/again.jsonl" || fail "recording it again"
cmp -s "$work/tour.jsonl" "$work/again.jsonl" || fail "two runs of the tour differ: $(cmp "$work/tour.jsonl" "$work/again.jsonl")"
grep -q '"kind":"input"' "$work/tour.jsonl" || fail "no inputs recorded"
grep -q '"kind":"host"' "$work/tour.jsonl" || fail "no host messages recorded"

# It replays with no difference.
out=$("$bin" --replay "$work/tour.jsonl" 2>&1); code=$?
[ $code -eq 0 ] || fail "the tour's replay exited $code: $out"
echo "$out" | grep -q "frames replayed, no difference" || fail "replay message: $out"

# A run on stored balances from an earlier one replays from the same balances.
"$bin" --headless --quiet --data-dir "$work/a" --clock "$clock" --script "$(dirname "$0")/after_restart.scenario" \
  --record "$work/restart.jsonl" || fail "recording on earlier balances"
grep -q '"Coins":1100' "$work/restart.jsonl" || fail "the recording lacks the stored balances"
"$bin" --replay "$work/restart.jsonl" >/dev/null 2>&1 || fail "the run on earlier balances does not replay"

# A larger match keeps its size in the run line and replays with it.
"$bin" --headless --quiet --data-dir "$work/c" --clock "$clock" --autoplay --matches 1 --match-limit 40 \
  --participants 40 --record "$work/forty.jsonl" >/dev/null || fail "recording a match of 40"
grep -q '"--participants","40"' "$work/forty.jsonl" || fail "the run line lacks --participants"
"$bin" --replay "$work/forty.jsonl" >/dev/null 2>&1 || fail "the match of 40 does not replay"

# A touch moved by hand is caught in the frame that reads it.
line=$(grep -n '"event":"touch down"' "$work/tour.jsonl" | sed -n 3p)
n=${line%%:*}
frame=$(echo "$line" | sed 's/.*"frame":\([0-9]*\).*/\1/')
sed "${n}s/\"x\":[-0-9.e]*/\"x\":3.0/" "$work/tour.jsonl" > "$work/edited.jsonl"
cmp -s "$work/tour.jsonl" "$work/edited.jsonl" && fail "the edit changed nothing"
out=$("$bin" --replay "$work/edited.jsonl" 2>&1); code=$?
[ $code -eq 1 ] || fail "the edited replay exited $code: $out"
echo "$out" | grep -q "edited.jsonl: frame $((frame + 1)) (.*) differs" || fail "expected frame $((frame + 1)) named: $out"

# A host answer left out is caught too.
grep -v '"kind":"host"' "$work/tour.jsonl" > "$work/nohost.jsonl"
"$bin" --replay "$work/nohost.jsonl" >/dev/null 2>&1; code=$?
[ $code -eq 1 ] || fail "a replay without the host answers exited $code"

# A damaged recording is refused before anything runs, naming its line.
sed '2s/.*/{"kind":"input","frame":"soon"}/' "$work/tour.jsonl" > "$work/bad.jsonl"
out=$("$bin" --replay "$work/bad.jsonl" 2>&1); code=$?
[ $code -eq 2 ] || fail "a damaged recording exited $code"
echo "$out" | grep -q "bad.jsonl:2: " || fail "damaged recording message: $out"
"$bin" --replay "$work/missing.jsonl" >/dev/null 2>&1; code=$?
[ $code -eq 2 ] || fail "a missing recording exited $code"
echo "replay ok"
