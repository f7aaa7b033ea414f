#!/usr/bin/env bash
# Installs what is missing, builds Tabrix with its command-line tool
# (tabrix-tool) and starts it. Arguments are passed to the program
# (catalogue files to open). --sample first makes a sample catalogue,
# build/sample/Articles.DAT (500 articles from scripts/sample-articles.py),
# and opens it. JOBS limits the build's parallelism (default: every core);
# the build's output goes to build/build.log (VERBOSE=1 shows it). The
# program needs a display (an X11 or Wayland session); xvfb-run gives it a
# virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh
sample=0
if [ "${1:-}" = --sample ]; then
  sample=1
  shift
fi
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
step build/build.log "Building Tabrix" \
  bash -c "cmake -S . -B build -G Ninja && cmake --build build -j '$jobs' --target tabrix tabrix-tool"
if [ "$sample" = 1 ]; then
  catalogue=build/sample/Articles.DAT
  if [ ! -e "$catalogue" ]; then
    step build/sample/sample.log "Making the sample catalogue $catalogue" bash -c "
      scripts/sample-articles.py 500 > build/sample/articles.txt &&
      build/tools/tabrix-tool create '$catalogue' &&
      build/tools/tabrix-tool import '$catalogue' build/sample/articles.txt"
  fi
  set -- "$catalogue" "$@"
  echo "Starting build/app/tabrix with the sample catalogue $catalogue."
else
  echo "Starting build/app/tabrix (scripts/run.sh --sample opens a sample catalogue)."
fi
exec build/app/tabrix "$@"
