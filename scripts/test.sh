#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless twice: the normal build in
# build/, then the sanitizer build in build-asan/, where any sanitizer report fails its test.
# Last, the whole suite (normal build) runs a third time on a private PostgreSQL server, each test
# in a database of its own there; at most 8 tests at once, so the server's connections stay few.
# TAVREL_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${TAVREL_JOBS:-$(nproc)}"
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
scripts/build.sh
scripts/with-cups.sh ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300
scripts/build.sh --sanitize
scripts/with-cups.sh ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 300
server_jobs=$(( jobs < 8 ? jobs : 8 ))
scripts/with-postgres.sh scripts/with-cups.sh ctest --test-dir build --output-on-failure --parallel "$server_jobs" --timeout 300
