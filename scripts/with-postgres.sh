#!/usr/bin/env bash
# Runs CMD... against a private PostgreSQL server of its own: a new cluster in a temporary folder,
# reachable only through a Unix socket in that folder, with TAVREL_TEST_SERVER set to its libpq
# connection string. The server is stopped and the folder removed when CMD ends, fails or is
# interrupted. initdb and pg_ctl refuse to run as root, so root runs them as the postgres account.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: scripts/with-postgres.sh CMD..." >&2
  exit 2
fi
bin="${TAVREL_PG_BIN:-/usr/lib/postgresql/15/bin}"
if [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "with-postgres.sh: PostgreSQL 15 is not installed in $bin (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

folder="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-pg.XXXXXX")"
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$folder"
  as_owner=(runuser -u postgres --)
fi
data="$folder/data"
child=""

stop_server() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then
    kill -TERM "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  if [ -f "$data/postmaster.pid" ]; then
    local pid
    pid="$(head -n 1 "$data/postmaster.pid")"
    if ! "${as_owner[@]}" "$bin/pg_ctl" stop -D "$data" -m fast -w -t 30 >/dev/null 2>&1; then
      # pg_ctl could not stop it: end that one server process by its id.
      [ -n "$pid" ] && kill -QUIT "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$folder"
  exit "$status"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

"${as_owner[@]}" "$bin/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
  >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
# The superuser comes in without a password; every other account signs in with its own, as on an
# office server, so a wrong password is refused here too.
printf 'local all postgres trust\nlocal all all scram-sha-256\n' >"$data/pg_hba.conf"
if ! "${as_owner[@]}" "$bin/pg_ctl" start -D "$data" -w -t 60 -l "$folder/server.log" \
  -o "-k $folder -c listen_addresses='' -c fsync=off -c max_connections=200" >/dev/null; then
  cat "$folder/server.log" >&2
  exit 1
fi

export TAVREL_TEST_SERVER="host=$folder port=5432 dbname=postgres user=postgres"
# In the background so that a signal to this script reaches the trap at once; stdin is kept.
"$@" <&0 &
child=$!
set +e
wait "$child"
status=$?
set -e
child=""
exit "$status"
