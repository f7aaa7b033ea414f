#!/usr/bin/env bash
# Installs what is missing, builds Tabrix and starts it. Arguments are passed to
# the program (catalogue files to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target tabrix
exec build/app/tabrix "$@"
