#!/usr/bin/env python3
"""Counts, with callgrind, the instructions per visited entity of each scan
command, its hand-written limit, the empty scan and the floor, at 10^4
entities, and writes them as JSON ({"scan/C2LW/10000": 44.29, ...}).

orvel_timing --count makes one run of each inside countedRun; callgrind
collects inside that function only and dumps after each call, so each dump
holds one run: its total divided by the entities is the figure. The run
includes the command's requests and steps, a few hundred instructions in
all, which add some hundredths per entity at 10^4.

usage: instructions.py orvel_timing out.json [filter]
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

COUNTED = "countedRun(bench::CaseRunner&)"


def main(program, out, name_filter="/10000$"):
    with tempfile.TemporaryDirectory() as tmp:
        names = subprocess.run(
            ["valgrind", "--tool=callgrind", "--collect-atstart=no",
             f"--callgrind-out-file={tmp}/dump", f"--toggle-collect={COUNTED}",
             f"--dump-after={COUNTED}", program, "--count", f"--filter={name_filter}"],
            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split("\n")
        runs = [line.split() for line in names if line.strip()]
        # dump.1, dump.2, ... in the order of the calls; the plain dump is
        # the rest of the program, collected nowhere.
        dumps = sorted(glob.glob(f"{tmp}/dump.*"), key=lambda f: int(f.rsplit(".", 1)[1]))
        if len(dumps) != len(runs):
            sys.exit(f"instructions.py: {len(runs)} runs but {len(dumps)} callgrind dumps")
        figures = {}
        for (name, entities), dump in zip(runs, dumps):
            with open(dump) as f:
                total = next(int(l.split()[1]) for l in f if l.startswith("totals:"))
            figures[name] = total / int(entities)
    with open(out, "w") as f:
        json.dump(figures, f, indent=1)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(*sys.argv[1:])
