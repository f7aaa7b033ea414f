#!/usr/bin/env python3
"""Writes an exchange file of N articles that look like a real catalogue's,
for the memory benchmark (code page 1252, CR LF lines):

    benchmarks/memory/articles.py N OUT.TXT [SEED]

Magazines and keywords are drawn with Zipf-like frequencies (the most common
keyword is on about 15 % of the articles), each article has 1 to 8 keywords
and a description of about 160 characters, a quarter of them empty; lines
are about 240 bytes long. The same N and SEED give the same file."""
import bisect
import itertools
import random
import sys

SYLLABLES = ["ka", "lo", "mi", "ne", "ru", "ta", "vo", "zi", "bra", "cle", "dro", "fen", "gil",
             "hor", "jun", "kes", "lam", "mor", "nix", "pol", "qua", "ros", "sel", "tor", "ulm",
             "vin", "wex", "yor", "zen", "arc", "bel", "cor"]
WORDS = ["memory", "sorting", "graphics", "networks", "compilers", "design", "printers",
         "storage", "windows", "review", "tutorial", "hardware", "software", "letters", "fonts",
         "parsing", "modems", "drivers", "tools", "numbers", "curves", "tables", "screens",
         "ports", "files", "tests", "systems", "programs", "notes", "tips", "ideas", "trees"]


def word(rank, rng_seed):
    """A made-up word for a rank: the same rank gives the same word."""
    r = random.Random(rank * 7919 + rng_seed)
    return "".join(r.choice(SYLLABLES) for _ in range(2 + r.randrange(3))).capitalize()


def zipf_table(n, s):
    weights = [1.0 / (r ** s) for r in range(1, n + 1)]
    return list(itertools.accumulate(weights))


def draw(rng, table):
    return bisect.bisect_left(table, rng.random() * table[-1])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    count = int(sys.argv[1])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1994
    rng = random.Random(seed)
    keywords = [word(r, 1) + (" " + word(r, 2).lower() if r % 3 == 0 else "")
                for r in range(12500)]
    keyword_table = zipf_table(len(keywords), 0.8)
    magazines = [word(r, 3) + " " + rng.choice(["Journal", "Review", "Monthly", "World",
                                                "Digest", "Magazine", "Notes", "Letters"])
                 for r in range(600)]
    magazine_table = zipf_table(len(magazines), 1.0)
    seen = set()
    with open(sys.argv[2], "wb") as out:
        lines = []
        written = 0
        while written < count:
            mag = draw(rng, magazine_table)
            year = 70 + rng.randrange(30)
            month = 1 + rng.randrange(12)
            title = " ".join(rng.choice(WORDS).capitalize() if i == 0 else rng.choice(WORDS)
                             for i in range(3 + rng.randrange(4)))
            title += " " + str(rng.randrange(1000))
            key = (title.upper(), mag, year, month)
            if key in seen:
                continue
            seen.add(key)
            kws = []
            for _ in range(1 + rng.randrange(8)):
                k = keywords[draw(rng, keyword_table)]
                if k not in kws:
                    kws.append(k)
            if rng.random() < 0.25:
                description = " "
            else:
                description = " ".join(rng.choice(WORDS) for _ in range(16 + rng.randrange(16)))
                description = description[:1].upper() + description[1:] + "."
            fields = [title, magazines[mag], str(month), "0", str(year),
                      str(year - 69), str(month), str(1 + rng.randrange(300)), description] + kws
            lines.append("\t".join(fields))
            written += 1
            if len(lines) == 10000:
                out.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
                lines = []
        if lines:
            out.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


if __name__ == "__main__":
    main()
