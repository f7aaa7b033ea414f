#!/usr/bin/env python3
"""Peak resident memory of every tabrix-tool command on a large catalogue.

    benchmarks/memory/peak_memory.py BUILD_DIR [--articles N] [--catalogue FILE]
                                     [--work DIR] [--tool PATH] [--keep]

Without --catalogue it writes N articles (default 1000000) with
benchmarks/memory/articles.py, creates a catalogue and imports them. Then it
runs each command as its own process and prints its peak resident set size
(ru_maxrss of the finished child, the largest of it and of the helpers it
waited for, such as print's tabrix-print) next to the baseline, `info` of an
empty catalogue: a process that starts, opens a catalogue and does nothing
much. The reading commands include runs, query twice (the first makes the
word index and keeps it in the cache folder, XDG_CACHE_HOME, by default one in
the work folder; the second reads it back) and print of each window to a PDF.
The commands that change the catalogue run on a copy of it, in order:
add, delete, rename-keyword (the most used keyword), merge-keywords (the
second most used into it), delete-keyword, rename-location (the most used
magazine, all issues). The keyword step with its undo and redo, as the
program's history makes them, runs in build/benchmarks/memory/history_peak,
which prints the peak of each part.

TABRIX_CACHE_MB, when set, is passed on to every command (the node cache's
size). Every figure is in MiB (2^20 bytes); the load average is printed at
the start and at the end.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_rss(argv, stdin=None, check=True):
    """Runs argv under /usr/bin/time and returns (seconds, peak RSS in MiB,
    stdout, exit status). The figure comes from a small process: the peak of
    a child forked from this one would count this one's memory as well."""
    fd, report = tempfile.mkstemp(prefix="peak-")
    os.close(fd)
    try:
        p = subprocess.run(["/usr/bin/time", "-f", "%M %e", "-o", report] + argv,
                           input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        with open(report) as f:
            fields = f.read().split()
    finally:
        os.remove(report)
    if check and p.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed ({p.returncode}): {p.stderr.decode(errors='replace')}")
    # The last line holds the figures; one before it says when the child was killed.
    return float(fields[-1]), int(fields[-2]) / 1024, p.stdout, p.returncode


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("the benchmark measures with /usr/bin/time (Debian package time)")
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build")
    ap.add_argument("--articles", type=int, default=1000000)
    ap.add_argument("--catalogue")
    ap.add_argument("--work")
    ap.add_argument("--tool")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    a = ap.parse_args()
    tool = a.tool or os.path.join(a.build, "tools", "tabrix-tool")
    history = os.path.join(a.build, "benchmarks", "memory", "history_peak")
    work = a.work or tempfile.mkdtemp(prefix="peak-memory-")
    os.makedirs(work, exist_ok=True)
    os.environ.setdefault("TABRIX_WINDIR", os.path.join(work, "windir"))
    os.makedirs(os.environ["TABRIX_WINDIR"], exist_ok=True)
    # The word index of `query` is kept in the cache folder: the work
    # folder's, emptied first so that the first query makes the index.
    if "XDG_CACHE_HOME" not in os.environ:
        os.environ["XDG_CACHE_HOME"] = os.path.join(work, "cache")
        shutil.rmtree(os.environ["XDG_CACHE_HOME"], ignore_errors=True)
    print("load average at start:", loadavg())
    rows = []

    def note(what, seconds, rss):
        rows.append((what, rss, seconds))
        print(f"  {what}: {rss:.1f} MiB, {seconds:.2f} s", flush=True)

    empty = os.path.join(work, "EMPTY.DAT")
    if os.path.exists(empty):
        os.remove(empty)
    run_rss([tool, "create", empty])
    secs, base, _, _ = run_rss([tool, "info", empty])
    note("baseline: info of an empty catalogue", secs, base)

    if a.catalogue:
        cat = a.catalogue
    else:
        text = os.path.join(work, f"articles-{a.articles}.txt")
        if not os.path.exists(text):
            subprocess.run([sys.executable, os.path.join(HERE, "articles.py"), str(a.articles),
                            text], check=True)
        cat = os.path.join(work, f"C{a.articles}.DAT")
        for p in (cat, cat + ".bak"):
            if os.path.exists(p):
                os.remove(p)
        run_rss([tool, "create", cat])
        secs, rss, _, _ = run_rss([tool, "import", cat, text])
        note("import (into a new catalogue)", secs, rss)

    by_usage = run_rss([tool, "keywords", cat, "--by-usage"])[2].decode("utf-8").splitlines()
    top, second = by_usage[-1].split("\t")[0], by_usage[-2].split("\t")[0]
    middle = by_usage[len(by_usage) // 2].split("\t")[0]
    locations = run_rss([tool, "locations", cat, "--by-usage"])[2].decode("utf-8").splitlines()
    magazine = locations[-1].split("\t")[0]
    first = run_rss([tool, "articles", cat, "--count", "1"])[2].decode("utf-8").split("\t")

    pdf = os.path.join(work, "print.pdf")
    reading = [
        ("info", ["info", cat]),
        ("info --space", ["info", cat, "--space"]),
        ("articles --at 50 --count 40", ["articles", cat, "--at", "50", "--count", "40"]),
        ("keywords", ["keywords", cat]),
        ("keywords --by-usage", ["keywords", cat, "--by-usage"]),
        ("locations", ["locations", cat]),
        ("export", ["export", cat, os.path.join(work, "export.txt"), "--replace"]),
        ("search, the most used keyword", ["search", cat, "--keyword", top]),
        ("search, a location (any issue)", ["search", cat, "--location", magazine, "--month",
                                            "any", "--day", "*", "--year", "*", "--major", "*",
                                            "--minor", "*"]),
        ("query, a word (its index made)", ["query", cat, top.split()[0].lower()]),
        ("query, a word (its index read from the kept file)",
         ["query", cat, top.split()[0].lower()]),
        ("print --window keywords", ["print", cat, "--window", "keywords", "--pdf", pdf]),
        ("print --window locations", ["print", cat, "--window", "locations", "--pdf", pdf]),
        ("print --window articles", ["print", cat, "--window", "articles", "--pdf", pdf]),
        ("runs (every magazine)", ["runs", cat]),
        ("runs, the most used magazine", ["runs", cat, magazine]),
        ("duplicates", ["duplicates", cat]),
        ("check", ["check", cat]),
    ]
    for what, argv in reading:
        secs, rss, _, _ = run_rss([tool] + argv)
        note(what, secs, rss)
    for p in (os.path.join(work, "export.txt"), pdf):
        if os.path.exists(p):
            os.remove(p)

    repaired = os.path.join(work, "REPAIRED.DAT")
    secs, rss, _, _ = run_rss([tool, "repair", cat, "--output", repaired, "--replace"])
    note("repair", secs, rss)
    os.remove(repaired)

    copy = os.path.join(work, "CHANGED.DAT")
    shutil.copyfile(cat, copy)
    line = "\t".join(["A new article", first[1] or "Review", "5", "0", "90", "1", "1", "12",
                      "About it.", "Newly"]) + "\r\n"
    changing = [
        ("add", ["add", copy], line.encode("cp1252")),
        ("delete", ["delete", copy, "A new article", first[1] or "Review", "--month", "5",
                    "--year", "90", "--major", "1", "--minor", "1"], None),
        (f"rename-keyword (on {by_usage[-1].split(chr(9))[1]} articles)",
         ["rename-keyword", copy, top, top + " renamed"], None),
        (f"merge-keywords (on {by_usage[-2].split(chr(9))[1]} articles)",
         ["merge-keywords", copy, top + " renamed", second], None),
        (f"delete-keyword (on {by_usage[len(by_usage) // 2].split(chr(9))[1]} articles)",
         ["delete-keyword", copy, middle], None),
        ("rename-location (the most used magazine, all issues)",
         ["rename-location", copy, magazine, magazine + " renamed", "--all-issues"], None),
        ("check of the changed catalogue", ["check", copy], None),
    ]
    for what, argv, stdin in changing:
        secs, rss, _, _ = run_rss([tool] + argv, stdin=stdin)
        note(what, secs, rss)
    for p in (copy, copy + ".bak"):
        if os.path.exists(p):
            os.remove(p)

    if os.path.exists(history):
        shutil.copyfile(cat, copy)
        secs, rss, out, _ = run_rss([history, copy, top, top + " renamed"])
        for row in out.decode().splitlines():
            # "PART<TAB>peak MiB<TAB>seconds"
            what, peak, seconds = row.split("\t")
            rows.append((f"history: {what}", float(peak), float(seconds)))
        for p in (copy, copy + ".bak"):
            if os.path.exists(p):
                os.remove(p)
    else:
        print(f"  ({history} not built: no history figures)")

    print("load average at end:", loadavg())
    print(f"| command | peak RSS (MiB) | above the baseline (MiB) | seconds |")
    print("|---|---|---|---|")
    for what, rss, seconds in rows:
        above = rss - base
        print(f"| {what} | {rss:.1f} | {above:.1f} | {seconds:.2f} |")
    if not a.keep and not a.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
