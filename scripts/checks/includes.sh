#!/usr/bin/env bash
# Fails when a C++ source or header includes a header of a module that the
# README's layout puts in a higher layer than its own, when articles/ and
# lists/ include each other, or when a source lies in no module of the
# layout; lists every finding as FILE:LINE.
#
#   scripts/checks/includes.sh [ROOT]
#
# The modules are the folders that the README's "## Layout" section lists,
# lowest layer first (a folder such as shell/core/ is a module of its own
# inside shell/). An include is resolved to the file it names: beside the
# including file, or under a folder named "include" of any module (the
# modules' public headers); includes that name no file of the tree (system
# and library headers) are not checked. ROOT is the repository (by default
# this script's); in a git work tree only the tracked files count.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
if [ ! -f README.md ]; then
  echo "includes.sh: $root has no README.md" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tabrix-includes-XXXXXX")
trap 'rm -rf "$work"' EXIT

sed -n '/^## Layout/,/^## /p' README.md | sed -n 's|^    \([a-z][a-z0-9_/-]*/\) .*|\1|p' \
  > "$work/modules"
if [ ! -s "$work/modules" ]; then
  echo "includes.sh: the README's Layout section lists no modules" >&2
  exit 2
fi
if [ "$(git rev-parse --show-toplevel 2> /dev/null)" = "$(pwd -P)" ]; then
  git ls-files -- '*.cpp' '*.h' > "$work/files"
else
  find . -name build\* -prune -o -name .git -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
    sed 's|^\./||' | sort > "$work/files"
fi

# xargs may run awk more than once on a long list; each run reads the
# modules and the file list again.
if ! xargs -d '\n' awk '
  function normal(path,    parts, n, i, out, k, kept) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == "..") { if (k > 0) k--; continue }
      kept[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") kept[i]
    return out
  }
  function dirname(path) {
    return sub(/\/[^\/]*$/, "", path) ? path : ""
  }
  # The index of the module that holds `path` (its longest folder), 0 when
  # none does.
  function module(path,    i, best) {
    best = 0
    for (i = 1; i <= modules; i++)
      if (index(path, name[i]) == 1 && (best == 0 || length(name[i]) > length(name[best])))
        best = i
    return best
  }
  function resolve(header, from,    beside) {
    beside = normal((dirname(from) == "" ? "" : dirname(from) "/") header)
    if (beside in tracked) return beside
    if (header in public) return public[header]
    return ""
  }
  FILENAME == modulesFile { name[++modules] = $0; next }
  FILENAME == filesFile {
    tracked[$0] = 1
    n = split($0, parts, "/")
    for (i = 1; i < n; i++) {
      if (parts[i] != "include") continue
      key = parts[i + 1]
      for (j = i + 2; j <= n; j++) key = key "/" parts[j]
      public[key] = $0
    }
    next
  }
  FNR == 1 {
    own = module(FILENAME)
    if (own == 0) {
      printf "%s: lies in no module of the README'"'"'s layout\n", FILENAME
      failed = 1
    }
  }
  own != 0 && /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    header = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", header)
    sub(/[">].*$/, "", header)
    target = resolve(header, FILENAME)
    if (target == "") next
    other = module(target)
    if (other > own) {
      printf "%s:%d: includes %s: %s is a higher layer than %s in the README'"'"'s layout\n", \
             FILENAME, FNR, target, name[other], name[own]
      failed = 1
    } else if ((name[own] == "articles/" && name[other] == "lists/") ||
               (name[own] == "lists/" && name[other] == "articles/")) {
      printf "%s:%d: includes %s: articles/ and lists/ do not use each other\n", \
             FILENAME, FNR, target
      failed = 1
    }
  }
  END { exit failed }
' modulesFile="$work/modules" filesFile="$work/files" "$work/modules" "$work/files" \
  < "$work/files"; then
  exit 1
fi
