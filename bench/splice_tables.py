#!/usr/bin/env python3
"""Puts the tables of one run of scripts/bench into docs/performance.md.

    scripts/bench | tee build/bench/report.md
    bench/splice_tables.py build/bench/report.md docs/performance.md

Every Markdown table of the report replaces the document's table with the
same header row: the k-th table of a header in the report takes the place
of the k-th table of that header in the document (the native table before
the Wine one, in both). A header of the report that the document has a
different number of stops the script with nothing written, so the document
never holds tables of two runs; the document's other tables (figures
worked out by hand) are left as they are. The goals line
("Goals, as scripts/bench printed them for this run: …") is counted again
from the report's met and MISSED lines, and the missed ones listed under it.
"""
import re
import sys
from collections import defaultdict


def tables(lines):
    """(start, end, header) of every table: a run of lines starting with '|'."""
    found, i = [], 0
    while i < len(lines):
        if lines[i].startswith("|"):
            j = i
            while j < len(lines) and lines[j].startswith("|"):
                j += 1
            found.append((i, j, lines[i].rstrip("\n")))
            i = j
        else:
            i += 1
    return found


def by_header(found):
    grouped = defaultdict(list)
    for start, end, header in found:
        grouped[header].append((start, end))
    return grouped


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: splice_tables.py REPORT DOCUMENT")
    report_path, doc_path = sys.argv[1], sys.argv[2]
    report = open(report_path, encoding="utf-8").readlines()
    doc = open(doc_path, encoding="utf-8").readlines()
    ours, theirs = by_header(tables(report)), by_header(tables(doc))
    for header, places in ours.items():
        if len(theirs.get(header, [])) != len(places):
            sys.exit(f"splice_tables.py: {report_path}: {len(places)} table(s) headed {header!r}, "
                     f"{len(theirs.get(header, []))} in {doc_path}: nothing written")
    replacements = []
    for header, places in ours.items():
        for (rstart, rend), (start, end) in zip(places, theirs[header]):
            replacements.append((start, end, report[rstart:rend]))
    for start, end, new in sorted(replacements, reverse=True):
        doc[start:end] = new
    met = sum(1 for line in report if line.startswith("- met: "))
    missed = [line for line in report if line.startswith("- MISSED: ")]
    text = "".join(doc)
    # The goals line, and the list of missed goals under it.
    text, goals_lines = re.subn(
        r"Goals, as `scripts/bench` printed them for this run: \d+ met, \d+ missed(.*?)\n\n"
        r"(?:- MISSED: .*\n)*",
        lambda m: (f"Goals, as `scripts/bench` printed them for this run: {met} met, "
                   f"{len(missed)} missed{m.group(1)}\n\n" + "".join(missed)),
        text)
    if goals_lines != 1:
        sys.exit(f"splice_tables.py: {doc_path}: no one goals line: nothing written")
    with open(doc_path, "w", encoding="utf-8") as out:
        out.write(text)
    print(f"{doc_path}: {len(replacements)} tables from {report_path}; {met} met, {len(missed)} missed")
    for line in missed:
        print(line.rstrip("\n"))


if __name__ == "__main__":
    main()
