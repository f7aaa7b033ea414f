#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test with ctest. SANITIZE=1 builds with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize instead. JOBS limits the
# parallelism of the build and the tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ "${SANITIZE:-0}" = 1 ]; then
  build=${BUILD_DIR:-build-sanitize}
  # -O1 with line tables only: the sanitizers find the same faults, and the
  # build takes about half the time of -O2 -g.
  extra=(-DTABRIX_SANITIZE=ON -DTABRIX_BUILD_BENCHMARKS=OFF
         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
else
  build=${BUILD_DIR:-build}
  extra=()
fi
cmake -S . -B "$build" -G Ninja -DTABRIX_WERROR=ON "${extra[@]}"
jobs=${JOBS:-$(nproc)}
cmake --build "$build" -j "$jobs"
# Under the sanitizers each test runs on its own only; the normal build also
# runs every test program whole, shuffled and repeated (label "whole").
if [ "${SANITIZE:-0}" = 1 ]; then
  select=(-LE whole)
else
  select=()
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "${select[@]}"
