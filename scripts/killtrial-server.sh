#!/usr/bin/env bash
# Kill and restart trials on a database server, for posting, invoice posting and the check run.
# Run inside scripts/with-postgres.sh (it uses TAVREL_TEST_SERVER and restarts that private server):
#   scripts/with-postgres.sh scripts/killtrial-server.sh [kills [restarts [jobs]]]
# (defaults 30 kills and 10 restarts for each of "posting checks invoices"; build/ must be built).
# Each trial seeds a new ledger, starts the job, and at a random moment within one unkilled run
# either kills it with SIGKILL or restarts the server (pg_ctl restart -m fast). Then every unit
# must be whole or untouched, a restart must have ended the run with error 3151 naming the
# server, and a rerun must complete the work, each unit done once.
set -uo pipefail
cd "$(dirname "$0")/.."
kills=${1:-30}
restarts=${2:-10}
jobs=${3:-posting checks invoices}
driver=${TAVREL_BUILD:-build}/bench/killtrial_server
server=${TAVREL_TEST_SERVER:?run inside scripts/with-postgres.sh}
[ -x "$driver" ] || { echo "build $driver first" >&2; exit 2; }
socket=$(sed -n 's/.*host=\([^ ]*\).*/\1/p' <<<"$server")
data="$socket/data"
bin="${TAVREL_PG_BIN:-/usr/lib/postgresql/15/bin}"
as_owner=()
[ "$(id -u)" -eq 0 ] && as_owner=(runuser -u postgres --)
work=$(mktemp -d /tmp/killtrial-server.XXXXXX)
trap 'rm -rf "$work"' EXIT
declare -A size=([posting]=4000 [invoices]=400 [checks]=2000)

faults=0
for job in $jobs; do
  n=${size[$job]}
  "$driver" seed "$job" "$server" "$n" >/dev/null || { echo "$job: seed failed"; exit 1; }
  start=$(date +%s%N)
  "$driver" run "$job" "$server" "$work/time" >/dev/null 2>&1 || { echo "$job: an unkilled run failed"; exit 1; }
  span=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "== $job: an unkilled run of $n units takes ${span} ms"
  declare -A outcome=()
  for ((i = 1; i <= kills + restarts; i++)); do
    what=kill
    (( i > kills )) && what=restart
    "$driver" seed "$job" "$server" "$n" >/dev/null || { echo "$job: seed failed"; exit 1; }
    delay=$(( RANDOM % (span + 1) ))
    "$driver" run "$job" "$server" "$work/t$i" >"$work/run.txt" 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    if [ "$what" = kill ]; then
      kill -9 "$pid" 2>/dev/null && hit=mid-run || hit=after-the-end
      wait "$pid" 2>/dev/null
    else
      if kill -0 "$pid" 2>/dev/null; then hit=mid-run; else hit=after-the-end; fi
      "${as_owner[@]}" "$bin/pg_ctl" restart -D "$data" -m fast -w -t 60 >/dev/null 2>&1 \
        || { echo "the server did not restart"; exit 1; }
      wait "$pid" 2>/dev/null
      if [ "$hit" = mid-run ] && ! grep -q "3151" "$work/run.txt"; then
        # A run that ended before the restart took effect has nothing to report ("errors 0"
        # is its count of rows, not an error).
        grep -q "^error [0-9]\|^message:" "$work/run.txt" && { faults=$((faults + 1)); echo "FAULT: no 3151 in: $(tr '\n' ' ' <"$work/run.txt")"; }
      fi
    fi
    told=$(grep -o "[^ ]*3151.*was lost" "$work/run.txt" | head -1)
    after=$("$driver" verify "$job" "$server" "$n")
    (( $? != 0 )) && { faults=$((faults + 1)); echo "FAULT after the $what: $after"; }
    rerun=$("$driver" run "$job" "$server" "$work/t$i" 2>/dev/null | head -1)
    final=$("$driver" done "$job" "$server" "$n")
    (( $? != 0 )) && { faults=$((faults + 1)); echo "FAULT after the rerun: $final"; }
    key="$what $hit${told:+, told: $told}"
    outcome[$key]=$(( ${outcome[$key]:-0} + 1 ))
    echo "$job trial $i: $what at ${delay} ms ($hit) -> ${after}; rerun: ${rerun}; ${final}"
  done
  echo "-- $job: $kills kills, $restarts restarts:"
  for k in "${!outcome[@]}"; do echo "   ${outcome[$k]} x $k"; done | sort -rn
  unset outcome
done
echo "--- $faults faults"
exit $(( faults > 0 ))
