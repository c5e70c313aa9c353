#!/bin/sh
# Kill trials of the continuous check run: for each trial a new ledger of N invoices (one check
# each), a run killed with SIGKILL at a random moment, a rerun to the end, and a check that every
# invoice is paid exactly once on a check printed in a whole PDF.
#
#   scripts/killtrial-checkrun.sh [trials] [invoices]      (defaults 30 and 3000; build/ must be built)
set -u
trials=${1:-30}
invoices=${2:-3000}
tool=${TAVREL_BUILD:-build}/bench/killtrial_checkrun
work=$(mktemp -d /tmp/killtrial-checkrun.XXXXXX)
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }

# How long an unkilled run takes, to spread the kills over it.
"$tool" seed "$work/t0" "$invoices" >/dev/null || exit 1
start=$(date +%s%N)
"$tool" run "$work/t0" >/dev/null 2>&1 || exit 1
span_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "an unkilled run of $invoices checks takes ${span_ms} ms"

failed=0 midrun=0
i=1
while [ "$i" -le "$trials" ]; do
    dir="$work/t$i"
    "$tool" seed "$dir" "$invoices" >/dev/null 2>&1 || exit 1
    delay_ms=$(shuf -i 0-"$span_ms" -n 1)
    "$tool" run "$dir" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    if kill -9 "$pid" 2>/dev/null; then killed=yes; midrun=$((midrun + 1)); else killed=no; fi
    wait "$pid" 2>/dev/null
    paid_before=$(sqlite3 "$dir/tavrel.mdb" "SELECT COUNT(*) FROM Invoices WHERE CheckNumber <> 0" 2>/dev/null || echo '?')
    "$tool" run "$dir" >"$dir/rerun.txt" 2>"$dir/rerun.err" || { echo "trial $i: the rerun failed"; cat "$dir/rerun.err"; }
    result=$("$tool" verify "$dir" 2>/dev/null)
    case $result in OK*) ;; *) failed=$((failed + 1)) ;; esac
    echo "trial $i: kill at ${delay_ms} ms (mid-run: $killed, paid after the kill: $paid_before); rerun: $(head -1 "$dir/rerun.txt"); $result"
    i=$((i + 1))
done
echo "$trials trials, $midrun killed mid-run, $failed failed; work in $work"
[ "$failed" -eq 0 ]
