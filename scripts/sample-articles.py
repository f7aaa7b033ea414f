#!/usr/bin/env python3
"""Writes an exchange file of real-looking journal articles to standard
output (code page 1252, CR LF lines: name, location, month, day, year,
volume major, volume minor, page, description, keywords), for trying the
program on a catalogue of some size:

    scripts/sample-articles.py 3000 > articles.txt
    build/tools/tabrix-tool create mags.DAT
    build/tools/tabrix-tool import mags.DAT articles.txt

The optional second argument is the seed (the same file for the same one)."""
import random
import sys

random.seed(int(sys.argv[2]) if len(sys.argv) > 2 else 1991)
count = int(sys.argv[1]) if len(sys.argv) > 1 else 3000

magazines = [
    ("Byte", 1975), ("Dr. Dobb's Journal", 1976), ("PC Magazine", 1982), ("Computer Language", 1984),
    ("Communications of the ACM", 1958), ("IEEE Software", 1984), ("Macworld", 1984),
    ("InfoWorld", 1979), ("PC World", 1983), ("Software Practice and Experience", 1971),
    ("The C Users Journal", 1983), ("Unix Review", 1983), ("Computer Shopper", 1979),
    ("Micro Cornucopia", 1981), ("Datamation", 1957), ("SIGPLAN Notices", 1966),
    ("Windows Magazine", 1990), ("Embedded Systems Programming", 1988), ("AI Expert", 1986),
    ("Database Programming & Design", 1987), ("Créativité Informatique", 1985),
]
subjects = [
    ("Sorting", ["Sorting", "Algorithms"]), ("Hash tables", ["Hashing", "Data structures"]),
    ("B-trees", ["B-trees", "Databases", "Indexing"]), ("Memory managers", ["Memory", "Allocation"]),
    ("Expanded memory", ["EMS", "Memory", "DOS"]), ("TSR programs", ["TSR", "DOS", "Assembly"]),
    ("Windows dialogs", ["Windows", "Dialogs", "User interface"]), ("Device drivers", ["Drivers", "DOS"]),
    ("Graphics adapters", ["Graphics", "VGA", "Hardware"]), ("Bezier curves", ["Graphics", "Curves"]),
    ("Object-oriented design", ["OOP", "Design"]), ("C++ templates", ["C++", "Templates"]),
    ("Pascal units", ["Pascal", "Modules"]), ("Parsers", ["Compilers", "Parsing"]),
    ("Register allocation", ["Compilers", "Optimization"]), ("Modems", ["Communications", "Modems"]),
    ("Networks", ["Networks", "LAN"]), ("File compression", ["Compression", "Files"]),
    ("Neural networks", ["AI", "Neural networks"]), ("Expert systems", ["AI", "Expert systems"]),
    ("Spreadsheets", ["Spreadsheets", "Applications"]), ("Fonts", ["Typography", "Fonts"]),
    ("Laser printers", ["Printing", "PostScript"]), ("Serial ports", ["Hardware", "Communications"]),
    ("Debuggers", ["Debugging", "Tools"]), ("Profilers", ["Performance", "Tools"]),
    ("Benchmarks", ["Performance", "Benchmarks"]), ("Multitasking", ["OS/2", "Multitasking"]),
    ("Unix shells", ["Unix", "Shells"]), ("Regular expressions", ["Text", "Regular expressions"]),
    ("Encryption", ["Security", "Cryptography"]), ("Viruses", ["Security", "Viruses"]),
    ("Floating point", ["Numerics", "Floating point"]), ("Random numbers", ["Numerics", "Random numbers"]),
    ("Fractals", ["Graphics", "Fractals"]), ("Sound cards", ["Sound", "Hardware"]),
    ("Fehlerbehandlung", ["Fehler", "Programmierung"]), ("Données réparties", ["Réseaux", "Bases de données"]),
]
angles = ["A fast approach to", "Notes on", "Understanding", "Inside", "Optimizing", "Portable",
          "A tutorial on", "Rethinking", "Testing", "Small", "Practical", "Revisiting",
          "Writing", "Debugging", "Ten tips for", "The trouble with", "Building", "Choosing",
          "Faster", "Safer", "A second look at", "Beyond", "Teaching", "Measuring", "Designing"]
tails = ["in C", "in Pascal", "in assembly", "for Windows", "revisited", "II", "for beginners",
         "on the Macintosh", "under OS/2", "with C++", "in Modula-2", "for embedded systems",
         "the easy way", "in 64K", "for the 386", "on a budget", "in Forth", "made simple"]
describe = ["Source code listings included.", "With benchmark results.",
            "Part %d of a series.", "A reader's letter answered.", "Compares three products.",
            "", "Covers DOS and Windows.", "Includes a glossary of terms."]

seen = set()
out = []
while len(out) < count:
    subject, keys = random.choice(subjects)
    title = "%s %s" % (random.choice(angles), subject.lower() if random.random() < .6 else subject)
    if random.random() < 0.6:
        title += " %s" % random.choice(tails)
    mag, start = random.choice(magazines)
    year = random.randint(max(start, 1980), 1995) - 1900
    month = random.randint(1, 12) if random.random() < .9 else random.randint(13, 16)
    day = random.randint(1, 28) if mag in ("InfoWorld", "PC Week") else 0
    major = year - (start - 1900) + 1
    minor = month if month <= 12 else month - 12
    key = (title.upper(), mag.upper(), month, day, year, major, minor)
    if key in seen:
        continue
    seen.add(key)
    page = random.randint(10, 380)
    d = random.choice(describe)
    if "%d" in d:
        d = d % random.randint(1, 4)
    kws = list(keys)
    if random.random() < .4:
        kws.append(random.choice(["Tutorial", "Review", "Programming", "Hardware", "Software", "Letters"]))
    out.append("\t".join([title, mag, str(month), str(day), str(year), str(major), str(minor),
                          str(page), d or " "] + kws))
sys.stdout.buffer.write(("\r\n".join(out) + "\r\n").encode("cp1252"))
