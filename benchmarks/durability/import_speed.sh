#!/usr/bin/env bash
# The import's speed with the rollback journal and without it: times
# `tabrix-tool import` of generated articles into a new catalogue with two
# builds of the tool in the same run, alternately, and prints the medians.
# The build without a journal is one from before it (for example main before
# the journal landed: `git archive <commit> | tar -x -C DIR`, built there).
# Also times SQLite (the sqlite3 shell, when installed) importing the same
# rows into the same seven orders in one transaction, with its default
# journal and synchronous settings.
#
# usage: benchmarks/durability/import_speed.sh TOOL_WITH_JOURNAL TOOL_WITHOUT [ARTICLES] [RUNS]
set -euo pipefail
with=$(realpath "${1:?usage: import_speed.sh TOOL_WITH_JOURNAL TOOL_WITHOUT [ARTICLES] [RUNS]}")
without=$(realpath "${2:?usage: import_speed.sh TOOL_WITH_JOURNAL TOOL_WITHOUT [ARTICLES] [RUNS]}")
count=${3:-100000}
runs=${4:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$count" 'BEGIN {
    srand(16)
    for (i = 0; i < n; i++) {
        printf "Article %07d\tMagazine %d\t%d\t%d\t%d\t%d\t0\t%d\tabout article %d",
            i, int(rand() * 300), int(rand() * 17), int(rand() * 29), int(rand() * 100),
            int(rand() * 20), int(rand() * 500), i
        for (k = 0; k < 5; k++) printf "\tW%d", int(rand() * 3000)
        printf "\r\n"
    }
}' > "$work/articles.txt"

# Seconds for one import into a new catalogue, the close (a sync) included.
import_time() {
    rm -f "$work"/c.dat*
    "$1" create "$work/c.dat" > /dev/null
    local start end
    start=$(date +%s.%N)
    "$1" import "$work/c.dat" "$work/articles.txt" > /dev/null
    end=$(date +%s.%N)
    "$1" check "$work/c.dat" > /dev/null || { echo "the check failed after $1" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

sqlite_time() {
    rm -f "$work/s.db"
    local start end
    start=$(date +%s.%N)
    sqlite3 "$work/s.db" > /dev/null <<SQL
CREATE TABLE art(name TEXT, location TEXT, month INT, day INT, year INT, major INT, minor INT,
                 page INT, description TEXT, k1 TEXT, k2 TEXT, k3 TEXT, k4 TEXT, k5 TEXT);
CREATE UNIQUE INDEX artname ON art(upper(name), upper(location), major, minor, month, day, year);
CREATE INDEX artloc ON art(upper(location), major, minor, month, day, year);
CREATE TABLE artkey(keyword TEXT, article INT);
CREATE INDEX artkeyi ON artkey(upper(keyword), article);
CREATE TABLE kw(name TEXT, count INT);
CREATE UNIQUE INDEX kwname ON kw(upper(name));
CREATE INDEX kwuse ON kw(count, upper(name));
CREATE TABLE loc(name TEXT, month INT, day INT, year INT, major INT, minor INT, count INT);
CREATE UNIQUE INDEX locname ON loc(upper(name), major, minor, year, month, day);
CREATE INDEX locuse ON loc(count, upper(name), major, minor, year, month, day);
BEGIN;
.mode tabs
.import $work/articles.txt art
INSERT INTO artkey SELECT k1, rowid FROM art UNION ALL SELECT k2, rowid FROM art
  UNION ALL SELECT k3, rowid FROM art UNION ALL SELECT k4, rowid FROM art
  UNION ALL SELECT k5, rowid FROM art;
INSERT INTO kw SELECT keyword, count(*) FROM artkey GROUP BY upper(keyword);
INSERT INTO loc SELECT location, month, day, year, major, minor, count(*) FROM art
  GROUP BY upper(location), major, minor, year, month, day;
COMMIT;
SQL
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

: > "$work/with" ; : > "$work/without"; : > "$work/sqlite"
for ((r = 0; r < runs; r++)); do
    import_time "$with" >> "$work/with"
    import_time "$without" >> "$work/without"
    if command -v sqlite3 > /dev/null; then sqlite_time >> "$work/sqlite"; fi
done
w=$(median < "$work/with")
wo=$(median < "$work/without")
echo "import of $count articles, median of $runs runs (load $(cut -d' ' -f1 /proc/loadavg)):"
echo "  with the journal:    $w s"
echo "  without a journal:   $wo s"
echo "  ratio:               $(awk -v a="$w" -v b="$wo" 'BEGIN { printf "%.2f", a / b }')"
if [ -s "$work/sqlite" ]; then
    echo "  SQLite, the same rows and orders in one transaction: $(median < "$work/sqlite") s"
fi
