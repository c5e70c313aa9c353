#!/usr/bin/env bash
# Configures and builds everything into build/ (warnings are errors).
# With --sanitize: a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/, benchmarks left out. TAVREL_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=(-DTAVREL_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  options+=(-DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=ON -DTAVREL_BENCH=OFF)
fi
if command -v ccache >/dev/null; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir" --parallel "${TAVREL_JOBS:-$(nproc)}"
