#!/usr/bin/env python3
"""Turns the suite's JSON output into the tables of docs/performance.md.

For every command: nanoseconds per visited entity at each drawing size and
the ratio to its floor (the plain loop making the same change), then the
FIXLAYER growth against one C2LW run, then whether each goal is met. Reads
the median of repeated runs when there are repetitions.

usage: table.py results.json
"""
import json
import sys

SIZES = [1000, 10000, 100000, 1000000]
COMMANDS = ["FS2FS", "FSN2FSN", "C2LW", "C2LS", "FS2L", "MPOLY2L", "LS2LW", "L2LW",
            "FIXLAYER", "FONTARIAL", "STRFACT", "DELNOTES"]
SCAN_GOAL = 1.5      # each command against its floor, at 10^6 entities
GROWTH_GOAL = 2.0    # FIXLAYER, 1,000 renumbered layers, against one C2LW run
FLAT_SLACK = 1.15    # a command's 10^4 -> 10^6 step against its floor's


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


def main(path):
    context, runs, errors = load(path)
    goals = []

    print("Scan commands: ns per visited entity, command (ratio to floor)\n")
    head = "| Command | " + " | ".join(f"{n:,} entities" for n in SIZES) + " | 10^4 -> 10^6 step, command / floor |"
    print(head)
    print("|---" * (len(SIZES) + 2) + "|")
    for c in COMMANDS:
        cells, flat_note = [], "-"
        for n in SIZES:
            s, f = per_entity(runs, f"scan/{c}/{n}"), per_entity(runs, f"floor/{c}/{n}")
            r = ratio(s, f)
            cells.append(f"{fmt(s, '.2f')} ({fmt(r, '.2f')}x)")
            if n == SIZES[-1] and r is not None:
                goals.append((f"{c} within {SCAN_GOAL}x of its floor at 10^6", r <= SCAN_GOAL, f"{r:.2f}x"))
        s4, s6 = per_entity(runs, f"scan/{c}/10000"), per_entity(runs, f"scan/{c}/1000000")
        f4, f6 = per_entity(runs, f"floor/{c}/10000"), per_entity(runs, f"floor/{c}/1000000")
        step_s, step_f = ratio(s6, s4), ratio(f6, f4)
        if step_s is not None and step_f is not None:
            flat_note = f"{step_s:.2f} / {step_f:.2f}"
            ok = step_s <= max(step_f, 1.0) * FLAT_SLACK
            goals.append((f"{c} per-entity cost flat from 10^4 to 10^6", ok, flat_note))
        print(f"| {c} | " + " | ".join(cells) + f" | {flat_note} |")

    print("\nFloors alone: ns per entity\n")
    print("| Command | " + " | ".join(f"{n:,}" for n in SIZES) + " |")
    print("|---" * (len(SIZES) + 1) + "|")
    for c in COMMANDS:
        print(f"| {c} | " + " | ".join(fmt(per_entity(runs, f"floor/{c}/{n}"), ".2f") for n in SIZES) + " |")

    growth = sorted({int(k.split("/")[2].split(":")[1]) for k in runs if k.startswith("growth/FIXLAYER/")})
    if growth:
        print("\nFIXLAYER growth, every layer renumbered: one run, against one C2LW run on the same drawing\n")
        print("| Layers | Entities | FIXLAYER ms | C2LW ms | FIXLAYER / C2LW |")
        print("|---|---|---|---|---|")
        for layers in growth:
            fx = next(k for k in runs if k.startswith(f"growth/FIXLAYER/layers:{layers}/"))
            entities = int(fx.rsplit("/", 1)[1])
            a, b = millis(runs, fx), millis(runs, f"growth/C2LW/layers:{layers}/{entities}")
            r = ratio(a, b)
            print(f"| {layers:,} | {entities:,} | {fmt(a, '.2f')} | {fmt(b, '.2f')} | {fmt(r, '.2f')}x |")
            if layers == 1000 and r is not None:
                goals.append((f"FIXLAYER, 1,000 layers, within {GROWTH_GOAL}x of one C2LW run", r <= GROWTH_GOAL,
                              f"{r:.2f}x"))

    print("\nGoals\n")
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
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
