#!/usr/bin/env python3
"""orvel-host on large drawings: load, C2LW and save, with peak memory, side
by side with python3's json.load of the same file. Each drawing is made by
make_drawing.py (cached in WORK); each step is one run of the tool, timed as
a whole by /usr/bin/time (elapsed seconds, peak resident memory):

  load   orvel-host DRAWING empty.orvel            (read the file, load the plug-in)
  C2LW   ... c2lw.orvel, minus load                (C2LW 3 0.6: every 8th entity)
  save   ... c2lw.orvel --out OUT, minus the run above

A run that cannot hold the drawing must end with exit code 2 ("drawing too
large"), never abort; such a row says so.

usage: tool_bench.py --tool T --plugin P --work DIR [--sizes 10000,100000,...]
                     [--repeat N]
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD_BYTES = 64  # one entity record in the stand-in


def timed(argv, env):
    """(exit code, seconds, peak KiB, stderr) of one run."""
    p = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + argv, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    lines = p.stderr.strip().splitlines()
    seconds, kib = lines[-1].split()
    return p.returncode, float(seconds), int(kib), "\n".join(lines[:-1])


def best(argv, env, repeat):
    runs = [timed(argv, env) for _ in range(repeat)]
    return min(runs, key=lambda r: r[1])


def mib(kib):
    return "%.0f MiB" % (kib / 1024)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--plugin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--sizes", default="10000,100000,1000000,10000000")
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    env = dict(os.environ, ORVEL_PLUGIN=os.path.abspath(args.plugin))
    empty = os.path.join(args.work, "empty.orvel")
    c2lw = os.path.join(args.work, "c2lw.orvel")
    with open(empty, "w") as f:
        f.write("# nothing\n")
    with open(c2lw, "w") as f:
        f.write("C2LW 3 0.6\n")
    out = os.path.join(args.work, "out.json")

    print("| entities | file | load | C2LW | save | peak | records | peak / records "
          "| json.load | its peak | json.load / load |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for n in (int(s) for s in args.sizes.split(",")):
        drawing = os.path.join(args.work, "drawing-%d.json" % n)
        if not os.path.exists(drawing):
            subprocess.run([sys.executable, os.path.join(HERE, "make_drawing.py"), str(n), drawing],
                           check=True)
        size = os.path.getsize(drawing)
        repeat = args.repeat if n <= 1000000 else 1
        code, load, load_kib, err = best([args.tool, drawing, empty], env, repeat)
        if code != 0:
            print("| %d | %s | exit %d: %s | | | %s | | | | | |"
                  % (n, mib(size / 1024), code, err.strip().splitlines()[-1], mib(load_kib)))
            continue
        code, ran, _, err = best([args.tool, drawing, c2lw], env, repeat)
        code2, saved, peak_kib, err2 = best([args.tool, drawing, c2lw, "--out", out], env, repeat)
        if code != 0 or code2 != 0:
            print("| %d | %s | %.2f s | exit %d %d: %s | | | | | | | |"
                  % (n, mib(size / 1024), load, code, code2, (err + err2).strip()[-200:]))
            continue
        os.remove(out)
        _, py, py_kib, _ = best([sys.executable, "-c",
                                 "import json, sys; json.load(open(sys.argv[1]))", drawing],
                                env, repeat)
        records = n * RECORD_BYTES
        print("| %d | %s | %.2f s | %.2f s | %.2f s | %s | %s | %.1f | %.2f s | %s | %.1f |"
              % (n, mib(size / 1024), load, max(ran - load, 0), max(saved - ran, 0),
                 mib(peak_kib), mib(records / 1024), peak_kib * 1024 / records, py, mib(py_kib),
                 py / load if load else 0), flush=True)


if __name__ == "__main__":
    main()
