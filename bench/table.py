#!/usr/bin/env python3
"""Turns the suite's results into the tables of docs/performance.md.

For every scan command and each drawing size: nanoseconds per visited
entity, the ratio to its hand-written limit and the ratio to its floor;
once natively (the non-PIC build of the plug-in) and once under Wine (the
real orvel.dll) when given, from orvel_timing's or Google Benchmark's JSON; the instructions per visited entity from callgrind when given;
FIXLAYER's growth against one C2LW run; then whether each goal is met.
Reads the median of repeated runs when there are repetitions. The commands
and sizes are those of the results, in the order the plan ran them
(bench/plan.h names the benchmarks "scan/<command>/<size>").

usage: table.py native.json [--wine wine.json] [--instructions instructions.json]
"""
import argparse
import json
import sys

LIMIT_GOAL = 1.05         # each command against its limit, at 10^4 and 10^6 entities,
                          # natively and for orvel.dll under Wine alike
LIMIT_GOAL_SIZES = [10000, 1000000]
INSTRUCTION_SLACK = 1     # instructions per visited entity over the limit's
GROWTH_GOAL = 1.0         # FIXLAYER against one C2LW run, for every table size


def load(path):
    with open(path) as f:
        data = json.load(f)
    runs, errors = {}, []
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"])
        for suffix in ("/real_time", "/manual_time"):
            name = name.removesuffix(suffix)
        if b.get("error_occurred"):
            errors.append(f"{name}: {b.get('error_message', '')}")
            continue
        kind = b.get("run_type", "iteration")
        if kind == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if kind == "iteration" and name in runs and runs[name]["run_type"] == "aggregate":
            continue
        b["run_type"] = kind
        runs[name] = b
    return data.get("context", {}), runs, errors


def plan_of(runs):
    """The commands and the sizes of the scan benchmarks, in the order run."""
    commands, sizes = [], []
    for name in runs:
        parts = name.split("/")
        if len(parts) == 3 and parts[0] == "scan":
            if parts[1] not in commands:
                commands.append(parts[1])
            if int(parts[2]) not in sizes:
                sizes.append(int(parts[2]))
    return commands, sorted(sizes)


def per_entity(runs, name):
    b = runs.get(name)
    return None if b is None else b["ns_per_entity"]


def millis(runs, name):
    b = runs.get(name)
    if b is None:
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


def fmt(v, form):
    return "-" if v is None else format(v, form)


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def scan_table(title, runs, goals, where):
    commands, sizes = plan_of(runs)
    print(f"{title}: ns per visited entity (command / its limit, command / its floor)\n")
    print("| Command | " + " | ".join(f"{n:,}" for n in sizes) + " |")
    print("|---" * (len(sizes) + 1) + "|")
    print("| host loop, empty scan | " +
          " | ".join(fmt(per_entity(runs, f"empty/{n}"), ".2f") for n in sizes) + " |")
    for c in commands:
        cells = []
        for n in sizes:
            s = per_entity(runs, f"scan/{c}/{n}")
            l, f = per_entity(runs, f"limit/{c}/{n}"), per_entity(runs, f"floor/{c}/{n}")
            rl, rf = ratio(s, l), ratio(s, f)
            cells.append(f"{fmt(s, '.2f')} ({fmt(rl, '.2f')}x / {fmt(rf, '.2f')}x)")
            if n in LIMIT_GOAL_SIZES and rl is not None:
                goals.append((f"{where}: {c} within {LIMIT_GOAL:.2f}x of its limit at {n:,}",
                              rl <= LIMIT_GOAL, f"{rl:.3f}x"))
        print(f"| {c} | " + " | ".join(cells) + " |")
    print()


def growth_table(title, runs, goals, where):
    growth = sorted({int(k.split("/")[2].split(":")[1]) for k in runs if k.startswith("growth/FIXLAYER/")})
    if not growth:
        return
    print(f"{title}: FIXLAYER renumbering every layer, one run against one C2LW run on the same drawing\n")
    print("| Layers | Entities | FIXLAYER ms | C2LW ms | FIXLAYER / C2LW |")
    print("|---|---|---|---|---|")
    for layers in growth:
        fx = next(k for k in runs if k.startswith(f"growth/FIXLAYER/layers:{layers}/"))
        entities = int(fx.rsplit("/", 1)[1])
        a, b = millis(runs, fx), millis(runs, f"growth/C2LW/layers:{layers}/{entities}")
        r = ratio(a, b)
        print(f"| {layers:,} | {entities:,} | {fmt(a, '.2f')} | {fmt(b, '.2f')} | {fmt(r, '.2f')}x |")
        if r is not None:
            goals.append((f"{where}: FIXLAYER with {layers:,} layers below one C2LW run", r < GROWTH_GOAL,
                          f"{r:.2f}x"))
    print()


def instruction_table(figures, goals):
    commands, _ = plan_of(figures)
    print("Instructions per visited entity (callgrind, 10,000 entities, one run inside Host::run)\n")
    print("| Command | command | limit | command - limit | floor |")
    print("|---|---|---|---|---|")
    print(f"| host loop, empty scan | {fmt(figures.get('empty/10000'), '.2f')} | | | |")
    for c in commands:
        s, l, f = (figures.get(f"{k}/{c}/10000") for k in ("scan", "limit", "floor"))
        gap = None if s is None or l is None else s - l
        print(f"| {c} | {fmt(s, '.2f')} | {fmt(l, '.2f')} | {fmt(gap, '+.2f')} | {fmt(f, '.2f')} |")
        if gap is not None:
            goals.append((f"{c}: at most the limit's instructions + {INSTRUCTION_SLACK}",
                          gap <= INSTRUCTION_SLACK + 0.005, f"{gap:+.2f}"))
    print()


def main():
    ap = argparse.ArgumentParser(description="The tables of docs/performance.md.")
    ap.add_argument("native")
    ap.add_argument("--wine")
    ap.add_argument("--instructions")
    args = ap.parse_args()
    goals, errors = [], []

    context, runs, errs = load(args.native)
    errors += errs
    scan_table("Native, orvel.so built without PIC and with the DLL's stack shape", runs, goals, "native")
    wine = None
    if args.wine:
        _, wine, errs = load(args.wine)
        errors += [f"wine {e}" for e in errs]
        scan_table("Windows, the real orvel.dll under Wine", wine, goals, "orvel.dll")
    if args.instructions:
        with open(args.instructions) as f:
            instruction_table(json.load(f), goals)
    growth_table("Native", runs, goals, "native")
    if wine:
        growth_table("orvel.dll under Wine", wine, goals, "orvel.dll")

    print("Goals\n")
    for what, ok, value in goals:
        print(f"- {'met' if ok else 'MISSED'}: {what} ({value})")
    for e in errors:
        print(f"- ERROR {e}")
    cpu = context.get("num_cpus")
    if cpu:
        print(f"\n({cpu} CPUs at {context.get('mhz_per_cpu')} MHz as Google Benchmark saw them;"
              f" build {context.get('library_build_type', '?')} library)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
