#!/usr/bin/env bash
# Fails when a C++ source or header differs from what the repository's
# .clang-format makes of it, and lists the findings.
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (Debian: apt-get install clang-format)" >&2
  exit 2
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
