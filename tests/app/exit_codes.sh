#!/bin/sh
# The runner's exit codes and messages, through the real executable.
bin="$1"; work="$2"
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

printf 'frames 1\nexpect scene 3\n' > "$work/check.scenario"
out=$("$bin" --headless --quiet --data-dir "$work/d1" --script "$work/check.scenario" 2>&1); code=$?
[ $code -eq 1 ] || fail "failed check exited $code"
echo "$out" | grep -q "check.scenario:2: expected scene 3" || fail "failed check message: $out"

printf '# tap on nothing\ntap Nowhere/Button\n' > "$work/tap.scenario"
out=$("$bin" --headless --quiet --data-dir "$work/d2" --script "$work/tap.scenario" 2>&1); code=$?
[ $code -eq 1 ] || fail "tap on a missing path exited $code"
echo "$out" | grep -q "tap.scenario:2: expected an active UI object at Nowhere/Button" || fail "tap message: $out"

printf 'frames 1\nfly away\n' > "$work/bad.scenario"
out=$("$bin" --headless --quiet --data-dir "$work/d3" --script "$work/bad.scenario" 2>&1); code=$?
[ $code -eq 2 ] || fail "unknown command exited $code"
echo "$out" | grep -q "bad.scenario:2: unknown command 'fly'" || fail "unknown command message: $out"

printf 'frames 1\nwait 1e12\n' > "$work/long.scenario"
out=$("$bin" --headless --quiet --data-dir "$work/d5" --script "$work/long.scenario" 2>&1); code=$?
[ $code -eq 2 ] || fail "an unreachable wait exited $code"
echo "$out" | grep -q "long.scenario:2: 'wait' argument 1 must be a number of seconds from 0 to 86400" || fail "wait bound message: $out"

# A damaged settings database is moved aside, said in the log, and a fresh one keeps the run.
mkdir -p "$work/d6" && head -c 5000 /dev/urandom > "$work/d6/settings.db"
printf 'expect log "moved it to"\nsetting Coins 77\n' > "$work/damaged.scenario"
out=$("$bin" --headless --quiet --data-dir "$work/d6" --script "$work/damaged.scenario" 2>&1); code=$?
[ $code -eq 0 ] || fail "a damaged database: exit $code: $out"
ls "$work/d6" | grep -q '^settings.db.damaged-' || fail "the damaged database was not moved aside"
printf 'expect setting Coins 77\n' > "$work/again.scenario"
"$bin" --headless --quiet --data-dir "$work/d6" --script "$work/again.scenario" >/dev/null 2>&1 || fail "the fresh database lost the run"

"$bin" --headless --quiet --data-dir "$work/d4" --script "$work/missing.scenario" >/dev/null 2>&1; code=$?
[ $code -eq 2 ] || fail "unreadable scenario exited $code"
"$bin" --headless --frame-rate 0 >/dev/null 2>&1; code=$?
[ $code -eq 2 ] || fail "bad option exited $code"
"$bin" --headless --input mouse >/dev/null 2>&1; code=$?
[ $code -eq 2 ] || fail "unknown control scheme exited $code"
# The tour without a named data folder plays on a fresh one of its own, so it passes again
# and again and leaves the player's stored progress (the default folder) untouched.
mkdir -p "$work/home/lastcircle"
echo "keep" > "$work/home/lastcircle/marker"
for run in 1 2; do
  out=$(XDG_DATA_HOME="$work/home" "$bin" --headless 2>&1); code=$?
  [ $code -eq 0 ] || fail "tour run $run without --data-dir exited $code: $(echo "$out" | tail -n 3)"
done
echo "$out" | grep -q "the tour plays on a fresh data folder" || fail "the tour does not say where it plays"
[ "$(ls "$work/home/lastcircle")" = "marker" ] || fail "the tour wrote into the player's folder: $(ls "$work/home/lastcircle")"
# The bot too: its run neither reads nor changes the player's progress.
out=$(XDG_DATA_HOME="$work/home" "$bin" --headless --autoplay --matches 1 --match-limit 5 2>&1); code=$?
[ $code -eq 0 ] || fail "autoplay without --data-dir exited $code: $(echo "$out" | tail -n 3)"
echo "$out" | grep -q "the autoplay plays on a fresh data folder" || fail "the autoplay does not say where it plays"
echo "$out" | grep -q "^autoplay: 1 matches" || fail "the autoplay did not finish: $(echo "$out" | tail -n 3)"
[ "$(ls "$work/home/lastcircle")" = "marker" ] || fail "the autoplay wrote into the player's folder: $(ls "$work/home/lastcircle")"
echo "exit codes ok"
