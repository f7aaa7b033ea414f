#!/usr/bin/python3
"""Counts what a BibTeX file gives a catalogue, without Tabrix: the articles
added, the keywords and the locations, read with pybtex and latexcodec.

The rules are the import's, written again here from its description: the
entry types @article (journal or journaltitle), @inproceedings,
@conference and @incollection (booktitle, or a crossref's title); a
crossref lends the fields an entry lacks; an entry without a title or a
location is passed over; the year counts when it is 1901 to 2154, the
month is the first name or number, day, volume and number their first
number; keywords are the keywords field split at commas and semicolons
outside braces, then the authors and editors as "von Last, Jr, First";
texts are code page 1252 ('?' for what it lacks), compared as the
catalogue compares them (upper case, cut to their field, trailing blanks
ignored); an article whose name, location and issue came before is
skipped with its keywords.

Usage: bib_counts.py FILE.bib  ->  "articles N", "keywords N", "locations N",
"passed N" on four lines.
"""
import codecs
import re
import sys
import unicodedata

import latexcodec  # noqa: F401  (registers the "ulatex" codec)
import pybtex.errors
from pybtex.database import parse_file

MONTHS = ["january", "february", "march", "april", "may", "june", "july", "august",
          "september", "october", "november", "december"]
SEASONS = {"spring": 13, "summer": 14, "fall": 15, "autumn": 15, "winter": 16}


def plain(tex):
    text = codecs.decode(tex, "ulatex")
    # What latexcodec leaves: a dot accent, thin spaces, soft hyphens, and
    # commands it does not know, which Tabrix reads as their names
    # (\rlap, \llap and TUGboat's markup such as \acro only set their
    # argument; \Dash is a dash).
    text = re.sub(r"\\\.\{?([A-Za-z])\}?",
                  lambda m: unicodedata.normalize("NFC", m.group(1) + "\u0307"), text)
    text = re.sub(r"\\[,;: ]", " ", text).replace("\u00ad", "")
    text = re.sub(r"\\(?:[rl]lap|acro|pkg|macro|pgm|file|cs|smc|ssf|nth|booktitle)\b\s*", "", text)
    text = re.sub(r"\\Dash\b\s*", "\u2014", text)
    text = re.sub(r"\\([A-Za-z]+)", r"\1", text)
    text = text.replace("{", "").replace("}", "").replace("\u00a0", " ")
    return re.sub(r"\s+", " ", text).strip()


def cp1252(text):
    return text.encode("cp1252", errors="replace").decode("cp1252")


def key(text, width):
    # Code page 1252 upper-casing leaves ß, µ and ÿ's neighbours alone,
    # as Python's does for these letters once the text is in code page 1252.
    cut = cp1252(text)[:width]
    return "".join(c.upper() if c not in "ßµ" else c for c in cut).rstrip()


def first_number(text, low, high):
    m = re.match(r"\s*(\d{1,9})", text)
    if not m:
        return 0
    n = int(m.group(1))
    return n if low <= n <= high else 0


def month_code(text):
    text = text.strip()
    m = re.match(r"(\d+|[A-Za-z.]+)", text)
    if not m:
        return 0
    word = m.group(1).lower().rstrip(".")
    if word.isdigit():
        return int(word) if 1 <= int(word) <= 12 else 0
    if word in SEASONS:
        return SEASONS[word]
    if word == "sept":
        return 9
    for i, name in enumerate(MONTHS):
        if word == name or (len(word) == 3 and name.startswith(word)):
            return i + 1
    return 0


def year_of(text):
    m = re.match(r"\s*(\d{4})(?!\d)", text)
    if m and 1901 <= int(m.group(1)) <= 2154:
        return int(m.group(1))
    return 0


def split_keywords(value):
    parts, depth, start = [], 0, 0
    i = 0
    while i < len(value):
        c = value[i]
        if c == "\\":
            i += 2
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0 and c in ",;":
            parts.append(value[start:i])
            start = i + 1
        i += 1
    parts.append(value[start:])
    return parts


def person_text(person):
    last = " ".join(person.prelast_names + person.last_names)
    text = last
    jr = " ".join(person.lineage_names)
    first = " ".join(person.first_names + person.middle_names)
    if jr:
        text += ", " + jr
    if first:
        text += (", " if text else "") + first
    return text


def main(path):
    pybtex.errors.set_strict_mode(False)  # a repeated field: the first counts, as in Tabrix
    db = parse_file(path, "bibtex")
    lower = {k.lower(): e for k, e in db.entries.items()}
    articles, keywords, locations, passed = set(), set(), set(), 0
    for entry in db.entries.values():
        kind = entry.type.lower()
        if kind not in ("article", "inproceedings", "conference", "incollection"):
            passed += 1
            continue
        fields = {k.lower(): v for k, v in entry.fields.items()}
        persons = {r.lower(): list(p) for r, p in entry.persons.items()}
        parent = lower.get(fields.get("crossref", "").lower())
        if parent is not None:
            pfields = {k.lower(): v for k, v in parent.fields.items()}
            for k, v in pfields.items():
                fields.setdefault(k, v)
            if "booktitle" not in fields and "title" in pfields:
                fields["booktitle"] = pfields["title"]
            for r, p in parent.persons.items():
                persons.setdefault(r.lower(), list(p))
        title = plain(fields.get("title", ""))
        if kind == "article":
            location = plain(fields.get("journal", "") or fields.get("journaltitle", ""))
        else:
            location = plain(fields.get("booktitle", "") or fields.get("journaltitle", ""))
        if not cp1252(title) or not cp1252(location):
            passed += 1
            continue
        issue = (first_number(fields.get("volume", ""), 0, 255),
                 first_number(fields.get("number", "") or fields.get("issue", ""), 0, 255),
                 month_code(plain(fields.get("month", ""))),
                 first_number(fields.get("day", ""), 1, 31),
                 year_of(fields.get("year", "")))
        place = (key(location, 63),) + issue
        article = (key(title, 127),) + place
        if article in articles:
            continue
        articles.add(article)
        locations.add(place)
        words = [plain(k) for k in split_keywords(fields.get("keywords", ""))]
        for role in ("author", "editor"):
            words += [plain(person_text(p)) for p in persons.get(role, [])
                      if person_text(p).lower() != "others"]
        seen = []
        for word in words:
            k = key(word, 63)
            if k and k not in seen:
                seen.append(k)
        keywords.update(seen[:100])
    if "--list" in sys.argv:
        print("\n".join(sorted(keywords)))
    print("articles", len(articles))
    print("keywords", len(keywords))
    print("locations", len(locations))
    print("passed", passed)


if __name__ == "__main__":
    main(sys.argv[1])
