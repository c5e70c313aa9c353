#!/usr/bin/env bash
# Runs a command (the test run) with a private print server: its own cupsd on a socket in a
# temporary folder, and one queue that writes each job as a PDF file into that folder. A
# print server already running on the machine is not touched. The command is told through
#   CUPS_SERVER         the private server's socket (the CUPS client library reads it)
#   TAVREL_CUPS_QUEUE   the queue's name
#   TAVREL_CUPS_OUT     the folder the queue writes its PDF files into, named "...job_<id>.pdf"
#   TAVREL_CUPS_DEVICE  the queue's device, for tests that add queues of their own
# and, when no server could be had, TAVREL_CUPS_SKIP with the reason (the printer tests then
# skip and say why; everything else runs as usual).
#
#   scripts/with-cups.sh ctest --test-dir build ...
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi

queue=TavrelTest
backend=/usr/lib/cups/backend/cups-pdf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

skip() {
  local reason=$1
  shift
  echo "with-cups: printer tests will be skipped: $reason" >&2
  export TAVREL_CUPS_SKIP="$reason"
  unset TAVREL_CUPS_QUEUE TAVREL_CUPS_OUT TAVREL_CUPS_DEVICE
  exec "$@"
}

have_cups() { command -v cupsd >/dev/null && command -v lpadmin >/dev/null && [ -e "$backend" ] && [ -f "$ppd" ]; }

if ! have_cups; then
  if [ "$(id -u)" -ne 0 ]; then
    skip "cups and cups-pdf are not installed, and installing them needs root" "$@"
  fi
  echo "with-cups: installing cups and cups-pdf" >&2
  if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq cups printer-driver-cups-pdf; } >&2; then
    skip "cups and cups-pdf could not be installed" "$@"
  fi
  have_cups || skip "cups or cups-pdf is incomplete after installing" "$@"
fi
# The backend runs as root only when the server does, and only then writes as the printing user.
[ "$(id -u)" -eq 0 ] || skip "a private cupsd with the cups-pdf backend needs root" "$@"

root=$(mktemp -d /tmp/tavrel-cups.XXXXXX)
chmod 755 "$root"   # the filters run as lp and read the spool below
tag=$(basename "$root" | tr -c 'A-Za-z0-9\n' '-')
tag=${tag,,}
# cups-pdf reads a queue's own settings from /etc/cups/cups-pdf-<uri path>.conf only; this
# run's file has a name of its own and goes with the run.
pdfconf=/etc/cups/cups-pdf-$tag.conf
pid=""
child=""

cleanup() {
  if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then kill "$child" 2>/dev/null; wait "$child" 2>/dev/null; fi
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  fi
  rm -f "$pdfconf"
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$root"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log,out,pdfspool}
chmod 1777 "$root/out"
cat >"$root/etc/cupsd.conf" <<EOF
LogLevel warn
Listen $root/cups.sock
Browsing No
DefaultAuthType None
WebInterface No
MaxJobs 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$root/etc/cups-files.conf" <<EOF
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
FileDevice No
EOF
cat >"$pdfconf" <<EOF
Out $root/out
Spool $root/pdfspool
Grp root
Label 2
Log $root/log
EOF

cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" >"$root/log/cupsd.out" 2>&1 &
pid=$!
export CUPS_SERVER="$root/cups.sock"
up=""
for _ in $(seq 100); do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  if [ -S "$root/cups.sock" ] && lpstat -r 2>/dev/null | grep -q "is running"; then up=1; break; fi
  sleep 0.1
done
if [ -z "$up" ]; then
  reason="the private cupsd did not start: $(tail -n 3 "$root/log/error_log" "$root/log/cupsd.out" 2>/dev/null | tr '\n' ' ')"
  cleanup; trap - EXIT
  unset CUPS_SERVER
  skip "$reason" "$@"
fi
# The default PDF-to-PostScript step draws the text as Type 3 outlines, which leaves no text
# to read back from the job's PDF; cairo's keeps the fonts.
if ! lpadmin -p "$queue" -E -v "cups-pdf:/$tag" -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd \
       -o pdftops-renderer-default=pdftocairo 2>"$root/log/lpadmin" &&
   ! lpadmin -p "$queue" -E -v "cups-pdf:/$tag" -P "$ppd" \
       -o pdftops-renderer-default=pdftocairo 2>>"$root/log/lpadmin"; then
  reason="the print queue could not be added: $(tr '\n' ' ' <"$root/log/lpadmin")"
  cleanup; trap - EXIT
  unset CUPS_SERVER
  skip "$reason" "$@"
fi

# Not made the server's default printer: tests that do not ask for it keep printing to PDF.
export TAVREL_CUPS_QUEUE="$queue" TAVREL_CUPS_OUT="$root/out" TAVREL_CUPS_DEVICE="cups-pdf:/$tag"
unset TAVREL_CUPS_SKIP
echo "with-cups: private cupsd $pid on $CUPS_SERVER, queue $queue writes into $TAVREL_CUPS_OUT" >&2
# In the background, so a signal to this script stops the command and the server at once.
"$@" &
child=$!
wait "$child"
rc=$?
child=""
exit "$rc"
