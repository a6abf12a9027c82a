#!/usr/bin/env python3
"""Runs each example of README.md that shows a command and its output (an
indented block whose first line is "$ build/native/orvel-host ...") and
wants the lines it shows in the tool's output, in their order. In a shown
line "..." stands for any text; a line of "..." alone for any lines.

usage: readme_examples.py README TOOL MODULE_DIR
Exits 1 naming each shown line the output lacks.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

SHOWN_TOOL = "build/native/orvel-host"
SHOWN_MODULES = "build/native/tests/misbehaving/modules/"


def examples(text):
    """(line number, command, shown lines) of every example."""
    lines = text.split("\n")
    found = []
    for i, line in enumerate(lines):
        if not line.startswith("    $ " + SHOWN_TOOL + " "):
            continue
        shown = []
        for later in lines[i + 1:]:
            if later and not later.startswith("    "):
                break
            shown.append(later[4:])
        while shown and not shown[-1]:
            shown.pop()
        found.append((i + 1, line[6:], shown))
    return found


def pattern(line):
    return re.compile("^" + ".*".join(re.escape(piece) for piece in line.split("...")) + "$")


def main():
    readme, tool = sys.argv[1], os.path.abspath(sys.argv[2])
    modules = os.path.abspath(sys.argv[3]) + "/"
    with open(readme, encoding="utf-8") as f:
        found = examples(f.read())
    if not found:
        print(f"{readme}: no example of a command and its output")
        return 1
    faults = []

    def local(text):
        return text.replace(SHOWN_MODULES, modules).replace(SHOWN_TOOL, tool)

    for number, command, shown in found:
        with tempfile.TemporaryDirectory() as work:
            done = subprocess.run(shlex.split(local(command)), cwd=work, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, timeout=240)
        output = done.stdout.split("\n")
        at = 0
        for line in shown:
            if not line or line == "...":
                continue
            want = pattern(local(line))
            while at < len(output) and not want.match(output[at]):
                at += 1
            if at == len(output):
                faults.append(f"{readme}:{number}: the output lacks, at its place: {line}")
                break
            at += 1
    for fault in faults:
        print(fault)
    if faults:
        print(f"{readme}: the examples' outputs differ from the tool's; run them and show what it prints")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
