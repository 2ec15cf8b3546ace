#!/usr/bin/env bash
# Builds what running the program needs (`build.sh run`: the window, the command line and
# the simulator, nothing else), or everything (`build.sh`, the default): the program, the
# tools, the tests and benchmarks (g++), and the fuzzers (clang) beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
case "${1:-all}" in
  run)
    cmake --preset run >/dev/null
    exec cmake --build --preset run -j "$jobs"
    ;;
  all) ;;
  *) echo "usage: build.sh [run|all]" >&2; exit 2 ;;
esac
if command -v clang++ >/dev/null; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
fi
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
