#!/usr/bin/env python3
"""orvel-host check on orvel.so, timed as a whole: the wall time and the
processor time of the tool and its workers, the fastest and the median of
--repeat runs. Two cases: the default runs (every command in every world,
40 runs of each) with --seed, and --long-runs of each command with seed 1
(the per-run cost: 10,000 runs of each of orvel's 19 commands are 190,002
runs), --long-repeat times. With --against TOOL PLUGIN another build (an
older commit's, say) is run by turns with this one, so that the machine's
load falls on both alike, and the ratio of the medians is printed.

usage: check_bench.py --tool T --plugin P [--against T2 P2] [--seed N] [--repeat N]
                      [--long-runs N (0: none)] [--long-repeat N]
"""
import argparse
import os
import resource
import subprocess
import sys
import time


def one_run(tool, plugin, seed, runs):
    """(wall seconds, processor seconds) of one check."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    args = [tool, "check", "--plugin", plugin, "--seed", str(seed)]
    if runs:
        args += ["--runs", str(runs)]
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"check_bench: {tool} check exited {done.returncode}: {done.stderr}")
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    return wall, cpu


def time_case(title, builds, seed, runs, repeat):
    times = {name: [] for name, _, _ in builds}
    for _ in range(repeat):
        for name, tool, plugin in builds:
            times[name].append(one_run(tool, plugin, seed, runs))
    medians = {}
    print("| check on orvel.so, %s | wall: fastest | median | processor: fastest | median |"
          % title)
    print("|---|---|---|---|---|")
    for name, _, _ in builds:
        walls = sorted(t[0] for t in times[name])
        cpus = sorted(t[1] for t in times[name])
        medians[name] = walls[len(walls) // 2]
        print("| %s | %.3f s | %.3f s | %.3f s | %.3f s |"
              % (name, walls[0], medians[name], cpus[0], cpus[len(cpus) // 2]))
    if len(builds) > 1:
        print("\nmedian wall time: %.2fx the other build's" % (medians["this build"] / medians["against"]))
    print()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--against", nargs=2, metavar=("TOOL", "PLUGIN"))
    p.add_argument("--seed", type=int, default=5)
    p.add_argument("--repeat", type=int, default=21)
    p.add_argument("--long-runs", type=int, default=10000)
    p.add_argument("--long-repeat", type=int, default=5)
    a = p.parse_args()
    builds = [("this build", a.tool, a.plugin)]
    if a.against:
        builds.append(("against", a.against[0], a.against[1]))
    print("load average before: %.1f, %.1f, %.1f\n" % os.getloadavg())
    time_case("seed %d" % a.seed, builds, a.seed, None, a.repeat)
    if a.long_runs > 0:
        time_case("seed 1, --runs %d" % a.long_runs, builds, 1, a.long_runs, a.long_repeat)
    print("load average after: %.1f, %.1f, %.1f" % os.getloadavg())


main()
