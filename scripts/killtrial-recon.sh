#!/usr/bin/env bash
# Crash trials of the reconciliation posting: each trial makes a data folder with a saved
# reconciliation of ADJUSTMENTS cleared adjustments, starts the posting, kills it with SIGKILL at
# a random moment, then reloads and posts again as the user would, and checks that everything
# was posted exactly once. Half the trials wait PAUSE ms between the commit and the removal of
# the saved file, so that kills also land in that gap.
#   scripts/killtrial-recon.sh [trials] [adjustments] [pauseMs]    (defaults 40 400 300; build/ must be built)
set -uo pipefail
cd "$(dirname "$0")/.."
driver=${TAVREL_BUILD:-build}/bench/killtrial_recon
trials=${1:-40}
adjustments=${2:-400}
pause=${3:-300}
[ -x "$driver" ] || { echo "build $driver first" >&2; exit 2; }
work=$(mktemp -d /tmp/killtrial-recon.XXXXXX)
trap 'rm -rf "$work"' EXIT

# How long one posting takes here, to spread the kills over it.
"$driver" setup "$work/time" "$adjustments" >/dev/null || exit 1
start=$(date +%s%N)
"$driver" post "$work/time" >/dev/null
span=$(( ($(date +%s%N) - start) / 1000000 ))
echo "one posting of $adjustments adjustments: ${span} ms"

declare -A outcome
faults=0
for ((i = 1; i <= trials; i++)); do
  dir="$work/t$i"
  "$driver" setup "$dir" "$adjustments" >/dev/null || exit 1
  wait_ms=0
  (( i % 2 == 0 )) && wait_ms=$pause
  limit=$(( span + wait_ms + 20 ))
  delay=$(( RANDOM % limit ))
  "$driver" post "$dir" "$wait_ms" >/dev/null &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -9 "$pid" 2>/dev/null && killed=killed || killed=finished
  wait "$pid" 2>/dev/null
  state=$("$driver" check "$dir" "$adjustments" | sed 's/.*-> //')
  file=$([ -e "$dir/01010_20260228.SS3" ] && echo file-left || echo file-gone)
  rerun=$("$driver" post "$dir" | sed 's/post: //; s/:.*//')
  final=$("$driver" check "$dir" "$adjustments")
  status=$?
  (( status != 0 )) && { faults=$((faults + 1)); echo "FAULT in trial $i: $final"; }
  key="$killed: $state, $file; rerun $rerun"
  outcome[$key]=$(( ${outcome[$key]:-0} + 1 ))
  echo "trial $i: $killed at ${delay} ms (pause ${wait_ms}) -> $state, $file; rerun: $rerun; ${final#check: }"
done
echo "--- $trials trials, $faults faults"
for k in "${!outcome[@]}"; do echo "${outcome[$k]} x $k"; done | sort -rn
exit $(( faults > 0 ))
