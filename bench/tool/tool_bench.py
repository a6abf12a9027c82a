#!/usr/bin/env python3
"""orvel-host on large drawings: load, C2LW and save, with peak memory, side
by side with python3's json.load of the same file. Each drawing is made by
make_drawing.py (cached in WORK).

  load, C2LW, save   orvel_tool_phases: the tool's reader, the command (every
                     8th entity, colour 3, to width 0.6) and the tool's writer
                     (temporary file, fsync, rename), timed apart in one run
  peak               the whole orvel-host run of the same (script C2LW 3 0.6,
                     --out), by /usr/bin/time
  after load         the phases run's peak once the drawing is in: the host's
                     drawing and what the tool needs beside it
  json.load          python3 -c 'json.load(open(FILE))', by /usr/bin/time
  RapidJSON          RapidJSON's own event reader over the same file, read into
                     memory first, with a handler that does nothing
                     (orvel_tool_phases --rapidjson): the pass alone
  C2LW / json.load   the checked command's time against json.load's

Then ADDLAYER lines by the thousand on an empty drawing, each run on a
longer layer table: how the time grows with the table.

The fastest of --repeat runs counts (one run from 10^7 entities up). A run
that cannot hold the drawing must end with exit code 2 ("drawing too
large"), never abort; such a row says so.

usage: tool_bench.py --tool T --phases P --plugin P --work DIR
                     [--sizes 10000,100000,...] [--repeat N]
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RECORD_BYTES = 64  # one entity record in the stand-in


def timed(argv, env):
    """(exit code, seconds, peak KiB, stderr) of one run: the peak by
    /usr/bin/time, the seconds by the clock here (time's own are in 10 ms)."""
    start = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    lines = p.stderr.strip().splitlines()
    return p.returncode, seconds, int(lines[-1]), "\n".join(lines[:-1])


def best(argv, env, repeat):
    runs = [timed(argv, env) for _ in range(repeat)]
    return min(runs, key=lambda r: r[1])


def mib(kib):
    return "%.0f MiB" % (kib / 1024)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--phases", required=True)
    ap.add_argument("--plugin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--sizes", default="10000,100000,1000000,10000000")
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    env = dict(os.environ, ORVEL_PLUGIN=os.path.abspath(args.plugin))
    c2lw = os.path.join(args.work, "c2lw.orvel")
    with open(c2lw, "w") as f:
        f.write("C2LW 3 0.6\n")
    out = os.path.join(args.work, "out.json")

    print("| entities | file | load | C2LW | save | peak | after load | records | peak / records "
          "| json.load | its peak | json.load / load | C2LW / json.load | RapidJSON | load / RapidJSON |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for n in (int(s) for s in args.sizes.split(",")):
        drawing = os.path.join(args.work, "drawing-%d.json" % n)
        if not os.path.exists(drawing):
            subprocess.run([sys.executable, os.path.join(HERE, "make_drawing.py"), str(n), drawing],
                           check=True)
        size = mib(os.path.getsize(drawing) / 1024)
        repeat = args.repeat if n < 10000000 else 1
        phases = []
        for _ in range(repeat):
            p = subprocess.run([args.phases, drawing, out], env=env, capture_output=True, text=True)
            if p.returncode != 0:
                print("| %d | %s | exit %d: %s | | | | | | | | | | | | |"
                      % (n, size, p.returncode, p.stderr.strip().splitlines()[-1]), flush=True)
                break
            phases.append([float(x) for x in p.stdout.split()])
        if len(phases) < repeat:
            continue
        load, ran, saved, load_kib, _ = min(phases, key=lambda r: r[0] + r[1] + r[2])
        code, _, peak_kib, err = timed([args.tool, drawing, c2lw, "--out", out], env)
        peak = mib(peak_kib) if code == 0 else "exit %d" % code
        os.remove(out) if os.path.exists(out) else None
        _, py, py_kib, _ = best([sys.executable, "-c",
                                 "import json, sys; json.load(open(sys.argv[1]))", drawing],
                                env, repeat)
        # RapidJSON's pass reads the whole file into memory first: past what
        # the 32-bit process holds (10^7 entities, 1.3 GB) it cannot run, and
        # its two cells stay empty.
        passes = [subprocess.run([args.phases, "--rapidjson", drawing], env=env,
                                 capture_output=True, text=True) for _ in range(repeat)]
        rapidjson = min((float(p.stdout) for p in passes if p.returncode == 0), default=None)
        records = n * RECORD_BYTES
        print("| %d | %s | %.2f s | %.2f s | %.2f s | %s | %s | %s | %.1f | %.2f s | %s | %.1f | %.3f "
              "| %s | %s |"
              % (n, size, load, ran, saved, peak, mib(load_kib), mib(records / 1024),
                 peak_kib * 1024 / records, py, mib(py_kib), py / load if load else 0,
                 ran / py if py else 0,
                 "%.2f s" % rapidjson if rapidjson else "",
                 "%.2f" % (load / rapidjson) if rapidjson else ""),
              flush=True)
    addlayer_growth(args, env)


def addlayer_growth(args, env):
    """ADDLAYER lines on an empty drawing, each adding a layer to a longer
    table: 4x the lines should take about 4x the time, not 16x."""
    print()
    print("| ADDLAYER lines | time | per line | time / previous |")
    print("|---:|---:|---:|---:|")
    previous = None
    for n in (1000, 4000, 16000):
        script = os.path.join(args.work, "addlayer-%d.orvel" % n)
        with open(script, "w") as f:
            f.writelines('ADDLAYER "L%d"\n' % i for i in range(n))
        _, seconds, _, _ = best([args.tool, "-q", "--empty", script], env, args.repeat)
        growth = "%.1f" % (seconds / previous) if previous else ""
        print("| %d | %.3f s | %.0f us | %s |" % (n, seconds, seconds / n * 1e6, growth), flush=True)
        previous = seconds


if __name__ == "__main__":
    main()

