#!/usr/bin/env python3
"""Whole processes: tabrix-tool against the SQLite yardstick (sqlite-catalogue).

    benchmarks/store/process_bench.py BUILD_DIR [SIZES...]

For each size (default 10000 100000 1000000) it writes the benchmark's
exchange file (Workload.h: made like real catalogues) and times, as separate
processes, the two sides one after the other, run by run:

  import          tabrix-tool create + import into a new catalogue; SQLite in
                  one transaction
  export          every article in name order
  keyword common  the most common keyword (about 15 % of the articles)
  keyword rare    a rare keyword
  location+year   the most common magazine with one year, the rest any
  page at P %     40 articles from 30, 50 and 82 % of the name order

The searches and pages print their rows on both sides, the same rows in the
same form: the outputs are compared byte for byte first, and so are the two
exports. Every catalogue imported is checked with `tabrix-tool check`.

Prints the medians, the ratio Tabrix / SQLite, the file sizes, the peak
resident memory of the imports (and of `tabrix-tool create`, the program's
own baseline), and the bytes each import had written to the disk (the
kernel's count for the process: ru_oublock, pages it dirtied, journal
included). PROCESS_BENCH_RUNS=N sets the runs of each timing (default 9, 5
and 3 for the import by size, 15 for the rest).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(argv, capture=False, ok=(0,)):
    """Runs argv; returns (seconds, stdout bytes when captured). A search
    whose result cannot hold every match ends with 1 after its rows."""
    start = time.perf_counter()
    p = subprocess.run(argv, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if p.returncode not in ok:
        sys.exit(f"{' '.join(argv)} failed ({p.returncode}): {p.stderr.decode(errors='replace')}")
    return seconds, p.stdout


def run_usage(argv):
    """Runs argv; returns (seconds, peak RSS in MiB, bytes written to the disk)."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return seconds, usage.ru_maxrss / 1024, usage.ru_oublock * 512


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    sizes = [int(s) for s in sys.argv[2:]] or [10000, 100000, 1000000]
    runs_env = os.environ.get("PROCESS_BENCH_RUNS")
    tool = os.path.join(build, "tools", "tabrix-tool")
    sq = os.path.join(build, "benchmarks", "store", "sqlite-catalogue")
    work = tempfile.mkdtemp(prefix="process-bench-")
    os.environ["TABRIX_WINDIR"] = work  # the same regional settings on both sides
    print("load average at start:", load())
    rows = []
    for n in sizes:
        import_runs = int(runs_env) if runs_env else 9 if n <= 10000 else 5 if n <= 100000 else 3
        query_runs = int(runs_env) if runs_env else 15
        text = os.path.join(work, f"articles-{n}.txt")
        _, out = run([sq, "generate", str(n), text], capture=True)
        w = dict(line.split("\t", 1) for line in out.decode().splitlines())
        print(f"{n}: common keyword on {w['common-keyword-articles']}, rare on "
              f"{w['rare-keyword-articles']}, {w['keywords']} keywords, {w['magazines']} "
              f"magazines, {w['line-bytes']} bytes a line")
        dat, db = os.path.join(work, f"t{n}.dat"), os.path.join(work, f"s{n}.db")
        t_imp, s_imp = [], []
        t_rss = s_rss = base_rss = 0
        t_disk, s_disk = [], []
        for _ in range(import_runs):
            for p in (dat, db, dat + ".bak"):
                if os.path.exists(p):
                    os.remove(p)
            a, rss, disk_a = run_usage([tool, "create", dat])
            base_rss = max(base_rss, rss)
            b, rss, disk_b = run_usage([tool, "import", dat, text])
            t_imp.append(a + b)
            t_rss = max(t_rss, rss)
            t_disk.append(disk_a + disk_b)
            c, rss, disk_c = run_usage([sq, "import", db, text])
            s_imp.append(c)
            s_rss = max(s_rss, rss)
            s_disk.append(disk_c)
        run([tool, "check", dat])
        results = {"import into a new catalogue": (t_imp, s_imp)}
        t_exp, s_exp = [], []
        te, se = os.path.join(work, "t.txt"), os.path.join(work, "s.txt")
        for _ in range(max(3, import_runs)):
            for p in (te, se):
                if os.path.exists(p):
                    os.remove(p)
            t_exp.append(run([tool, "export", dat, te])[0])
            s_exp.append(run([sq, "export", db, se])[0])
        with open(te, "rb") as a, open(se, "rb") as b:
            if a.read() != b.read():
                sys.exit(f"{n}: the two exports differ")
        results["export, name order"] = (t_exp, s_exp)
        anyissue = ["--month", "any", "--day", "*", "--major", "*", "--minor", "*"]
        queries = {
            "keyword search, common keyword": (
                [tool, "search", dat, "--keyword", w["common-keyword"]],
                [sq, "keyword", db, w["common-keyword"]]),
            "keyword search, rare keyword": (
                [tool, "search", dat, "--keyword", w["rare-keyword"]],
                [sq, "keyword", db, w["rare-keyword"]]),
            "location + year, the rest any": (
                [tool, "search", dat, "--location", w["magazine"], "--year", w["year"]] + anyissue,
                [sq, "location", db, w["magazine"], w["year"]]),
        }
        for percent in (30, 50, 82):
            queries[f"40 articles at {percent} %"] = (
                [tool, "articles", dat, "--at", str(percent), "--count", "40"],
                [sq, "page", db, str(percent), "40"])
        for what, (ta, sa) in queries.items():
            _, out_t = run(ta, capture=True, ok=(0, 1))
            _, out_s = run(sa, capture=True)
            if out_t != out_s or not out_t:
                lines_t, lines_s = out_t.count(b"\n"), out_s.count(b"\n")
                sys.exit(f"{n} {what}: the rows differ ({lines_t} against {lines_s} lines)")
            times_t, times_s = [], []
            for _ in range(query_runs):
                times_t.append(run(ta, ok=(0, 1))[0])
                times_s.append(run(sa)[0])
            results[what] = (times_t, times_s)
        for what, (a, b) in results.items():
            ma, mb = statistics.median(a), statistics.median(b)
            rows.append((what, n, f"{ma:.4g} s", f"{mb:.4g} s", ma / mb))
        st, ss = os.path.getsize(dat), os.path.getsize(db)
        rows.append(("file size", n, f"{st / 2**20:.1f} MiB", f"{ss / 2**20:.1f} MiB", st / ss))
        rows.append(("peak memory of the import", n,
                     f"{t_rss:.1f} MiB ({t_rss - base_rss:.1f} above create's {base_rss:.1f})",
                     f"{s_rss:.1f} MiB", t_rss / s_rss))
        td, sd = statistics.median(t_disk), statistics.median(s_disk)
        rows.append(("bytes written by the import", n,
                     f"{td / 2**20:.1f} MiB = {td / st:.2f} x the file",
                     f"{sd / 2**20:.1f} MiB = {sd / ss:.2f} x the file", td / sd if sd else 0))
        for p in (dat, db, text, te, se, dat + ".bak"):
            if os.path.exists(p):
                os.remove(p)
    print("load average at end:", load())
    print("| work | articles | Tabrix | SQLite | ratio |")
    print("|---|---|---|---|---|")
    for what, n, a, b, r in rows:
        print(f"| {what} | {n} | {a} | {b} | {r:.3f} |")
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)


if __name__ == "__main__":
    main()
