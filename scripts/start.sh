#!/usr/bin/env bash
# Installs what is missing, builds, prepares a data folder when there is none, and starts Tavrel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build/data/tavrel-setup
if [ -x build/app/tavrel ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a build/app/tavrel "$@"
  fi
  exec build/app/tavrel "$@"
fi
