#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test with ctest. SANITIZE=1 builds with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize instead. JOBS limits the
# parallelism of the build and the tests (default: every core). The build's
# and the tests' output go to BUILD/build.log and BUILD/tests.log, and a
# failure shows what failed; VERBOSE=1 shows everything as it comes.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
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
jobs=${JOBS:-$(nproc)}
step "$build/build.log" "Building everything in $build" \
  bash -c 'cmake -S . -B "$1" -G Ninja -DTABRIX_WERROR=ON "${@:3}" && cmake --build "$1" -j "$2"' \
  build "$build" "$jobs" "${extra[@]}"
# Under the sanitizers each test runs on its own only; the normal build also
# runs every test program whole, shuffled and repeated (label "whole").
if [ "${SANITIZE:-0}" = 1 ]; then
  select=(-LE whole)
else
  select=()
fi
status=0
LOG_LINES=0 step "$build/tests.log" "Running the tests" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "${select[@]}" || status=$?
if [ "$status" != 0 ]; then
  # What failed, without the lines of the tests that passed.
  grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*( Passed|\*\*\*Skipped)' "$build/tests.log" >&2 || true
  exit "$status"
fi
grep -E 'tests passed|tests failed' "$build/tests.log"
grep -E 'Total Test time' "$build/tests.log" || true
echo "Next: scripts/run.sh --sample starts Tabrix on a sample catalogue (xvfb-run scripts/run.sh --sample without a display)."
