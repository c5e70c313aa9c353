#!/usr/bin/env bash
# Crash trials of moving a data folder to a server: a data folder of ROWS ledger transactions (and
# a sixth as many staged rows) is copied to a new data set of a private server; each trial kills the
# copy with SIGKILL at a random moment, runs it again as the user would, and checks that the
# server then holds every row exactly once, with the file's sums and counters.
#   scripts/killtrial-servercopy.sh [trials] [rows]    (defaults 10 300000; build/ must be built)
set -uo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TAVREL_TEST_SERVER:-}" ]; then exec scripts/with-postgres.sh "$0" "$@"; fi
setup=$(pwd)/${TAVREL_BUILD:-build}/data/tavrel-setup
trials=${1:-10}
rows=${2:-300000}
[ -x "$setup" ] || { echo "build $setup first" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "the trials fill the data folder with the sqlite3 command (apt-get install sqlite3)" >&2; exit 2; }
work=$(mktemp -d /tmp/killtrial-servercopy.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work       # the data folder's settings stay in the trial's folder
server=${TAVREL_TEST_SERVER% dbname=postgres user=postgres}
staged=$((rows / 6))

"$setup" "$work/hestrasys" >/dev/null || exit 1
ledger=$work/hestrasys/tavrel.mdb
sqlite3 "$ledger" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
  INSERT INTO Transactions (CompanyNumber, DepartmentNumber, AccountNumber, FiscalYear, Date, Journal, Source, Description, Amount)
  SELECT i % 7, i % 13, 100 + i % 50, 2026, date('2026-01-01', '+' || (i % 365) || ' days'), 'General', 'J-' || i,
         'Row ' || i, i * 37 - 5000000 FROM n;
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $staged)
  INSERT INTO TransactionTemp (CompanyNumber, AccountNumber, Date, Description, Amount) SELECT 1, 100, '2026-12-31', 'Staged ' || i, i FROM n;" \
  || exit 1
expected=$(sqlite3 "$ledger" "SELECT count(*) || '/' || sum(Amount) || '/' || max(IndexNumber) FROM Transactions")
printf 'A-trial-password\n' >"$work/admin"; chmod 600 "$work/admin"

newDataSet() {
  psql "$TAVREL_TEST_SERVER" -qc "CREATE DATABASE $1" && "$setup" --server "$server dbname=$1 user=postgres" --admin-password-file "$work/admin" >/dev/null
}
copy() { "$setup" --server "$server dbname=$1 user=postgres" --copy-from "$work/hestrasys"; }

# How long one copy takes here, to spread the kills over it.
newDataSet timed || exit 1
start=$(date +%s%N)
copy timed >/dev/null || exit 1
span=$(( ($(date +%s%N) - start) / 1000000 ))
echo "the file: Transactions $expected (count/sum/last counter), $staged staged rows; one copy takes $span ms"

good=0
for t in $(seq 1 "$trials"); do
  newDataSet "trial$t" || exit 1
  # The program itself in the background, so that the kill reaches it and not a subshell.
  "$setup" --server "$server dbname=trial$t user=postgres" --copy-from "$work/hestrasys" >"$work/first.log" 2>&1 &
  pid=$!
  wait_ms=$((RANDOM * 32768 + RANDOM))
  wait_ms=$((wait_ms % span + 1))
  sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  copy "trial$t" >"$work/again.log" 2>&1
  rc=$?
  got=$(psql "$server dbname=trial$t user=postgres" -Atc \
    "SELECT count(*) || '/' || sum(\"Amount\") || '/' || max(\"IndexNumber\") FROM ledger.\"Transactions\"")
  got_staged=$(psql "$server dbname=trial$t user=postgres" -Atc 'SELECT count(*) FROM ledger."TransactionTemp"')
  kept=$(grep -c "the same as in the file" "$work/again.log")
  verdict=FAILED
  if [ "$rc" -eq 0 ] && [ "$got" = "$expected" ] && [ "$got_staged" = "$staged" ]; then verdict=ok; good=$((good + 1)); fi
  echo "trial $t: killed after $wait_ms ms; run again: exit $rc, $kept tables kept from the first run; Transactions $got, staged $got_staged: $verdict"
  [ "$verdict" = ok ] || tail -n 3 "$work/again.log"
done
echo "$good of $trials trials ended with every row on the server exactly once"
[ "$good" -eq "$trials" ]
