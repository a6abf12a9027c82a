#!/usr/bin/env python3
"""orvel-host check on orvel.so at the default runs (every command in every
world), timed as a whole: the wall time and the processor time of the tool
and its workers, the fastest and the median of --repeat runs. With
--against TOOL PLUGIN another build (an older commit's, say) is run by
turns with this one, so that the machine's load falls on both alike, and
the ratio of the medians is printed.

usage: check_bench.py --tool T --plugin P [--against T2 P2] [--seed N] [--repeat N]
"""
import argparse
import resource
import subprocess
import sys
import time


def one_run(tool, plugin, seed):
    """(wall seconds, processor seconds) of one check."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run([tool, "check", "--plugin", plugin, "--seed", str(seed)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"check_bench: {tool} check exited {done.returncode}: {done.stderr}")
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    return wall, cpu


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--plugin", required=True)
    p.add_argument("--against", nargs=2, metavar=("TOOL", "PLUGIN"))
    p.add_argument("--seed", type=int, default=5)
    p.add_argument("--repeat", type=int, default=21)
    a = p.parse_args()
    builds = [("this build", a.tool, a.plugin)]
    if a.against:
        builds.append(("against", a.against[0], a.against[1]))
    times = {name: [] for name, _, _ in builds}
    for _ in range(a.repeat):
        for name, tool, plugin in builds:
            times[name].append(one_run(tool, plugin, a.seed))
    medians = {}
    print("| check on orvel.so, seed %d | wall: fastest | median | processor: fastest | median |"
          % a.seed)
    print("|---|---|---|---|---|")
    for name, tool, _ in builds:
        walls = sorted(t[0] for t in times[name])
        cpus = sorted(t[1] for t in times[name])
        medians[name] = walls[len(walls) // 2]
        print("| %s (%s) | %.3f s | %.3f s | %.3f s | %.3f s |"
              % (name, tool, walls[0], medians[name], cpus[0], cpus[len(cpus) // 2]))
    if a.against:
        print("\nmedian wall time: %.2fx the other build's" % (medians["this build"] / medians["against"]))


main()
