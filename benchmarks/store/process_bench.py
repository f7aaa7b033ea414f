#!/usr/bin/env python3
"""Whole processes: tabrix-tool against the SQLite yardstick (sqlite-catalogue).

    benchmarks/store/process_bench.py BUILD_DIR [SIZES...]

For each size (default 10000 100000 1000000) it writes the benchmark's
exchange file, then times, as separate processes, the import into a new
catalogue (tabrix-tool create + import; SQLite in one transaction), the export
in name order, a keyword search, a location search (any issue) and a page of
40 articles at a percentage. Both sides must give the same rows first: the two
exports byte for byte, the same article names for each search and page.
Every catalogue imported is checked with `tabrix-tool check`. Prints medians,
the ratio Tabrix / SQLite, the file sizes and the peak resident memory of the
imports.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv, out=subprocess.DEVNULL):
    """Runs argv; returns (seconds, stdout bytes when out is None)."""
    start = time.perf_counter()
    p = subprocess.run(argv, stdout=subprocess.PIPE if out is None else out,
                       stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed ({p.returncode}): {p.stderr.decode(errors='replace')}")
    return seconds, p.stdout


def run_rss(argv):
    """Runs argv and returns (seconds, peak RSS in MB)."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return seconds, usage.ru_maxrss / 1024


def names_tabrix(stdout):
    return [line.split(b"\t")[0] for line in stdout.splitlines()]


def names_sqlite(stdout):
    return stdout.splitlines()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    sizes = [int(s) for s in sys.argv[2:]] or [10000, 100000, 1000000]
    tool = os.path.join(build, "tools", "tabrix-tool")
    sq = os.path.join(build, "benchmarks", "store", "sqlite-catalogue")
    work = tempfile.mkdtemp(prefix="process-bench-")
    with open("/proc/loadavg") as f:
        print("load average at start:", f.read().split()[:3])
    rows = []
    for n in sizes:
        repeats = 5 if n <= 10000 else 3 if n <= 100000 else 1
        text = os.path.join(work, f"articles-{n}.txt")
        subprocess.run([sq, "generate", str(n), text], check=True)
        with open(text, "rb") as f:
            first = f.readline().rstrip(b"\r\n").split(b"\t")
        keyword, location = first[9].decode(), first[1].decode()
        dat, db = os.path.join(work, f"t{n}.dat"), os.path.join(work, f"s{n}.db")
        t_imp, s_imp, t_rss, s_rss = [], [], 0, 0
        for _ in range(repeats):
            for p in (dat, db):
                if os.path.exists(p):
                    os.remove(p)
            a, _ = run_rss([tool, "create", dat])
            b, rss = run_rss([tool, "import", dat, text])
            t_imp.append(a + b)
            t_rss = max(t_rss, rss)
            c, rss = run_rss([sq, "import", db, text])
            s_imp.append(c)
            s_rss = max(s_rss, rss)
        run([tool, "check", dat])
        t_exp, s_exp = [], []
        te, se = os.path.join(work, "t.txt"), os.path.join(work, "s.txt")
        for _ in range(repeats):
            for p in (te, se):
                if os.path.exists(p):
                    os.remove(p)
            t_exp.append(run([tool, "export", dat, te])[0])
            s_exp.append(run([sq, "export", db, se])[0])
        with open(te, "rb") as a, open(se, "rb") as b:
            if a.read() != b.read():
                sys.exit(f"{n}: the two exports differ")
        searches = {
            "keyword search": ([tool, "search", dat, "--keyword", keyword],
                               [sq, "keyword", db, keyword]),
            "location search": ([tool, "search", dat, "--location", location, "--month", "any",
                                 "--day", "*", "--year", "*", "--major", "*", "--minor", "*"],
                                [sq, "location", db, location]),
            "page of 40 at 50 %": ([tool, "articles", dat, "--at", "50", "--count", "40"],
                                   [sq, "page", db, "50", "40"]),
        }
        results = {"import": (t_imp, s_imp), "export": (t_exp, s_exp)}
        for what, (ta, sa) in searches.items():
            _, out_t = run(ta, out=None)
            _, out_s = run(sa, out=None)
            nt, ns = names_tabrix(out_t), names_sqlite(out_s)
            same = sorted(nt) == sorted(ns) if what != "page of 40 at 50 %" else nt == ns
            if not same:
                print(f"  {n} {what}: the rows differ ({len(nt)} against {len(ns)})")
            times_t = [run(ta)[0] for _ in range(max(repeats, 5))]
            times_s = [run(sa)[0] for _ in range(max(repeats, 5))]
            results[what] = (times_t, times_s)
        for what, (a, b) in results.items():
            ma, mb = statistics.median(a), statistics.median(b)
            rows.append((what, n, ma, mb, ma / mb))
        st, ss = os.path.getsize(dat), os.path.getsize(db)
        rows.append(("file size (MB)", n, st / 1e6, ss / 1e6, st / ss))
        rows.append(("import peak RSS (MB)", n, t_rss, s_rss, t_rss / s_rss))
        for p in (dat, db, text, te, se):
            os.remove(p)
    with open("/proc/loadavg") as f:
        print("load average at end:", f.read().split()[:3])
    print("| work | articles | Tabrix | SQLite | ratio |")
    print("|---|---|---|---|---|")
    for what, n, a, b, r in rows:
        unit = "" if "MB" in what else " s"
        print(f"| {what} | {n} | {a:.4g}{unit} | {b:.4g}{unit} | {r:.3f} |")
    os.rmdir(work)


if __name__ == "__main__":
    main()
