#!/usr/bin/env bash
# scripts/checks/includes.sh: the tree passes, and a small tree under the
# repository's README fails on exactly its wrong includes.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
check=$repo/scripts/checks/includes.sh
fail() { echo "FAIL: $*" >&2; exit 1; }

"$check" "$repo" || fail "the tree has includes against the README's layout (above)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tabrix-includes-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
put() { mkdir -p "$(dirname "$tree/$1")"; printf '%s\n' "${@:2}" > "$tree/$1"; }
mkdir -p "$tree"
cp "$repo/README.md" "$tree/"
put shell/include/shell/Frame.h '#pragma once' '#include "store/Catalogue.h"'
put shell/core/include/shell/ListWnd.h '#pragma once'
put store/include/store/Catalogue.h '#pragma once' '#include <vector>' '#include "Missing.h"'
put store/src/Catalogue.cpp '#include "store/Catalogue.h"' '#include "../include/store/Catalogue.h"'
put lists/include/lists/ListPrinter.h '#pragma once' '#include "shell/ListWnd.h"'
put articles/qt/Window.cpp '#include "shell/Frame.h"'
put articles/include/articles/ArticlePrinter.h '#pragma once' '#include "shell/ListWnd.h"'
put tests/app/FrameTest.cpp '#include "shell/Frame.h"' '#include "../../lists/include/lists/ListPrinter.h"'
"$check" "$tree" > "$work/out" 2>&1 || fail "a tree without wrong includes fails: $(cat "$work/out")"

# The planted faults: a lower layer including a higher one (also through
# "#  include <...>" and a path relative to the file), articles/ and lists/
# including each other, a source outside every module.
put store/src/Wrong.cpp '#include "store/Catalogue.h"' '#  include <shell/Frame.h>'
put shell/core/src/Wrong.cpp '#include "../../include/shell/Frame.h"'
put lists/src/Wrong.cpp '#include "articles/ArticlePrinter.h"'
put extras/Stray.cpp '#include "store/Catalogue.h"'
status=0
"$check" "$tree" > "$work/out" 2>&1 || status=$?
[ "$status" = 1 ] || fail "exit status $status, not 1: $(cat "$work/out")"
expected="extras/Stray.cpp: lies in no module of the README's layout
lists/src/Wrong.cpp:1: includes articles/include/articles/ArticlePrinter.h: articles/ and lists/ do not use each other
shell/core/src/Wrong.cpp:1: includes shell/include/shell/Frame.h: shell/ is a higher layer than shell/core/ in the README's layout
store/src/Wrong.cpp:2: includes shell/include/shell/Frame.h: shell/ is a higher layer than store/ in the README's layout"
actual=$(sort "$work/out")
[ "$actual" = "$expected" ] || fail "the findings differ:
$actual
-- expected --
$expected"
echo "ok"
