#!/usr/bin/env bash
# A full disk during an import, on a real file system: mounts a small tmpfs
# on a folder of its own (root only), imports into a catalogue there until
# the disk is full, then checks that the catalogue is sound and holds exactly
# the articles the import reported as added, the first ones of the file.
# The tmpfs is unmounted and the folder removed afterwards.
#
# usage: scripts/durability/full-disk.sh BUILD_DIR [SIZE] [ARTICLES]
#   SIZE of the tmpfs (default 24m), ARTICLES in the exchange file (100000)
set -euo pipefail
build=${1:?usage: full-disk.sh BUILD_DIR [SIZE] [ARTICLES]}
size=${2:-24m}
count=${3:-100000}
tool=$(realpath "$build")/tools/tabrix-tool
[ "$(id -u)" = 0 ] || { echo "full-disk.sh: mounting a tmpfs needs root" >&2; exit 2; }

work=$(mktemp -d)
disk=$work/disk
mkdir "$disk"
cleanup() {
    mountpoint -q "$disk" && umount "$disk"
    rm -rf "$work"
}
trap cleanup EXIT
mount -t tmpfs -o size="$size" tmpfs "$disk"

# The articles, named in name order, outside the small disk.
awk -v n="$count" 'BEGIN {
    srand(16)
    for (i = 0; i < n; i++) {
        printf "Article %07d\tMagazine %d\t%d\t%d\t%d\t%d\t0\t%d\tabout article %d",
            i, int(rand() * 300), int(rand() * 17), int(rand() * 29), int(rand() * 100),
            int(rand() * 20), int(rand() * 500), i
        for (k = 0; k < 4; k++) printf "\tW%d", int(rand() * 3000)
        printf "\r\n"
    }
}' > "$work/articles.txt"

cat=$disk/full.dat
"$tool" create "$cat"
set +e
"$tool" import "$cat" "$work/articles.txt" > "$work/import.out" 2> "$work/import.err"
status=$?
set -e
cat "$work/import.out" "$work/import.err"
echo "import exit status $status; disk: $(df -h --output=used,avail "$disk" | tail -1)"
added=$(sed -n 's/.*, added \([0-9]*\) article.*/\1/p' "$work/import.out")
"$tool" check "$cat"
present=$("$tool" articles "$cat" | wc -l)
expected=$(head -n "$added" "$work/articles.txt" | cut -f1 | tr -d '\r')
listed=$("$tool" articles "$cat" | cut -f1)
echo "reported added: $added; present: $present"
[ "$status" -ne 0 ] || { echo "FAIL: the disk did not fill up; give a smaller SIZE" >&2; exit 1; }
[ "$present" = "$added" ] || { echo "FAIL: $added reported, $present present" >&2; exit 1; }
[ "$listed" = "$expected" ] || { echo "FAIL: not the first $added articles of the file" >&2; exit 1; }
echo "OK: every article reported as added is present, and the catalogue is sound"
