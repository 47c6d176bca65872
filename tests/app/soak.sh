#!/bin/sh
# A few autoplay matches in one process: no crash, one line a match, the summary adds the
# lines up, the stored balance equals the sum of the payouts, the same seed plays the same
# games, and a recorded bot run replays with no difference.
bin="$1"; work="$2"; matches="${3:-3}"
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
play() { "$bin" --headless --autoplay --matches "$matches" --seed 7 --match-limit 90 --data-dir "$@"; }

out=$(play "$work/a" 2>&1); code=$?
[ $code -eq 0 ] || fail "autoplay exited $code: $out"
lines=$(echo "$out" | grep -c '^match [0-9]*: ')
[ "$lines" -eq "$matches" ] || fail "expected $matches match lines: $out"
sum=$(echo "$out" | sed -n 's/^match [0-9]*: .*, \([-+][0-9]*\) coins, .*/\1/p' | awk '{ s += $1 } END { print s + 0 }')
won=$(echo "$out" | grep -c '^match [0-9]*: won')
lost=$(echo "$out" | grep -c '^match [0-9]*: lost')
echo "$out" | grep -q "unknown result text" && fail "the bot read the result screen before its verdict: $out"
echo "$out" | grep -qx "autoplay: $matches matches, $won won, $lost lost, $sum coins" || fail "summary does not add up ($won won, $lost lost, $sum coins): $out"

# Every payout credited once: the stored balance (from nothing) is the printed sum.
if [ "$sum" -eq 0 ]; then check="expect nosetting Coins"; else check="expect setting Coins $sum"; fi
printf '%s\n' "$check" > "$work/coins.scenario"
"$bin" --headless --quiet --data-dir "$work/a" --script "$work/coins.scenario" || fail "stored coins differ from the printed $sum"

# The same seed on a fresh folder prints the same lines, and its recording replays.
again=$(play "$work/b" --record "$work/bot.jsonl" 2>&1) || fail "second run: $again"
[ "$out" = "$again" ] || fail "the same seed played differently: $out /// $again"
replay=$("$bin" --replay "$work/bot.jsonl" 2>&1) || fail "the bot's recording does not replay: $replay"
echo "soak ok: $out"
