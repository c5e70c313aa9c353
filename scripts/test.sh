#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless twice: the normal build in
# build/, then the sanitizer build in build-asan/, where any sanitizer report fails its test.
# Last, the database layer's tests (platform and schema) run once more on a private PostgreSQL server.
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
scripts/with-postgres.sh bash -c "build/platform/platform_tests --gtest_brief=1 && build/data/data_tests --gtest_brief=1"
