#!/usr/bin/env bash
# Installs what is missing, builds Tabrix with its command-line tool
# (tabrix-tool) and starts it. Arguments are passed to the program
# (catalogue files to open). JOBS limits the build's parallelism (default:
# every core). The program needs a display (an X11 or Wayland session).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja
cmake --build build -j "$jobs" --target tabrix tabrix-tool
exec build/app/tabrix "$@"
