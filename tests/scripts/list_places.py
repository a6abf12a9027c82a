#!/usr/bin/env python3
"""The places that name the members of a list by hand, held against the one
list (README.md, "Adding an entity field", "Adding a command", "Adding a
request kind"):

  fields    STANDIN_ENTITY_FIELDS (standin/interface/host_records.h): the
            filter fields of docs/scripts.md, the keys of
            docs/drawing-format.md, the fields a module may touch in
            docs/modules.md, the drawing generators of the examples and the
            benchmark, and the validator's drawings, which vary every field.
  commands  ORVEL_COMMANDS (plugin/command_list.h): the README's table of
            commands, the tour, the documents that give their number, each
            command's family suite in tests/plugin, the benchmarks' case of
            each command that scans, and the count of runs in the README's
            example of diff.
  kinds     STANDIN_REQUEST_KINDS (standin/model/request_kinds.h) with their
            codes (RequestKind, standin/interface/host_records.h): the kind
            and mode rows of docs/modules.md's table of request fields.

usage: list_places.py ROOT fields|commands|kinds
Exits 1 naming each place that lacks a member (or names one the list lacks).
"""
import pathlib
import re
import sys


def macro_body(text, name):
    """The lines of an X-macro list, up to the first that does not go on."""
    lines = text[text.index("#define %s(X)" % name):].split("\n")
    end = next(i for i, line in enumerate(lines) if not line.endswith("\\"))
    return "\n".join(lines[:end + 1])


# ---- entity fields -----------------------------------------------------------


def fields(root):
    text = (root / "standin/interface/host_records.h").read_text()
    # X(Id, name, member, offset, Storage, kind, initial)
    return [m.groups() for m in re.finditer(
        r"X\(\w+, (\w+), (\w+), (\d+), (\w+), (Integer|Float),",
        macro_body(text, "STANDIN_ENTITY_FIELDS"))]


def width_text(storage, kind):
    """How docs/modules.md gives a field's width: "8-bit unsigned", "32-bit float"."""
    if kind == "Float":
        return "32-bit float"
    bits = re.match(r"u?int(\d+)_t$", storage).group(1)
    return "%s-bit %s" % (bits, "unsigned" if storage.startswith("u") else "signed")


def module_field_rows(root):
    """The rows of docs/modules.md's table of the fields a module may touch."""
    text = (root / "docs/modules.md").read_text()
    head = text.find("| Offset | Field |\n")
    if head < 0:
        return []
    rows = []
    for line in text[head:].split("\n")[2:]:
        if not line.startswith("|"):
            break
        m = re.match(r"\| (\d+) \| `(\w+)`, (.*) \|$", line)
        rows.append(m.groups() if m else (line, "", ""))
    return rows


def check_fields(root):
    found = fields(root)
    if len(found) < 8:
        return ["list_places.py: the list of fields was not read (%d fields)" % len(found)]
    names = [name for name, _, _, _, _ in found]
    faults = []

    scripts = (root / "docs/scripts.md").read_text()
    m = re.search(r"hold: fields ((?:`\w+`,?\s*)+)\.", scripts)
    listed = re.findall(r"`(\w+)`", m.group(1)) if m else []
    if listed != names:
        faults.append("docs/scripts.md: the filter's fields are %s, the host's %s" % (listed, names))

    text = (root / "docs/drawing-format.md").read_text()
    faults += ["docs/drawing-format.md: no `%s`" % name for name in names if "`%s`" % name not in text]

    rows = module_field_rows(root)
    expected = [(offset, name, width_text(storage, kind))
                for name, _, offset, storage, kind in found]
    if [(offset, name) for offset, name, _ in rows] != [(o, n) for o, n, _ in expected]:
        faults.append("docs/modules.md: the fields a module may touch are %s, the host's %s" %
                      ([(o, n) for o, n, _ in rows], [(o, n) for o, n, _ in expected]))
    else:
        faults += ["docs/modules.md: `%s` is \"%s\", not %s" % (name, width, want)
                   for (_, name, width), (_, _, want) in zip(rows, expected)
                   if not width.startswith(want)]

    for path in ["examples/make_floor_plan.py", "bench/tool/make_drawing.py"]:
        text = (root / path).read_text()
        faults += ['%s: no "%s" key' % (path, name) for name in names if '"%s":' % name not in text]
    # The validator's generated drawings and worlds give every field values.
    for path in ["standin/validator/check_drawing.cpp", "standin/validator/check_worlds.cpp"]:
        text = (root / path).read_text()
        faults += ["%s: no value for %s" % (path, member) for _, member, _, _, _ in found
                   if not re.search(r"\bf\.%s = " % member, text)]
    return faults


# ---- commands ----------------------------------------------------------------

NUMBERS = ("zero one two three four five six seven eight nine ten eleven twelve thirteen "
           "fourteen fifteen sixteen seventeen eighteen nineteen").split()
NUMBERS += ["twenty"] + ["twenty-" + n for n in NUMBERS[1:10]]

# The documents that give the number of commands in words.
COUNTED = ["README.md", "packaging/INSTALL.txt.in", "scripts/tour", "examples/tour.orvel",
           "tests/model/README.md", "tests/model/model.h", "docs/scripts.md", "docs/commands.md"]


def commands(root):
    text = (root / "plugin/command_list.h").read_text()
    return re.findall(r"X\((\w+), \w+\)", macro_body(text, "ORVEL_COMMANDS"))


def handlers(root):
    """(name, handler) of every command."""
    text = (root / "plugin/command_list.h").read_text()
    return re.findall(r"X\((\w+), (\w+)\)", macro_body(text, "ORVEL_COMMANDS"))


def check_family_suites(root):
    """Each command's cases in its family's suite: the command whose handler
    commands/FAMILY.cpp defines is named in tests/plugin/FAMILY_test.cpp."""
    faults = []
    families = sorted((root / "commands").glob("*.cpp"))
    for name, handler in handlers(root):
        defined = [f for f in families if re.search(r"\b%s\(\)\s*\{" % handler, f.read_text())]
        if len(defined) != 1:
            faults.append("commands/: %s's handler %s is defined in %d files" %
                          (name, handler, len(defined)))
            continue
        suite = root / "tests/plugin" / (defined[0].stem + "_test.cpp")
        if not suite.exists() or not re.search(r"\b%s\b" % name, suite.read_text()):
            faults.append("%s: no cases of %s (its handler is in commands/%s)" %
                          (suite.relative_to(root), name, defined[0].name))
    return faults


def check_scan_benchmarks(root):
    """Each command whose run in the tour scans the drawing (its trace in
    tests/scripts/expected/tour-trace.txt calls DLScan) has its case in the
    benchmarks' kCases (bench/cases.cpp)."""
    trace = (root / "tests/scripts/expected/tour-trace.txt").read_text()
    cases = (root / "bench/cases.cpp").read_text()
    cases = cases[cases.index("kCases = {"):]
    scanning = set()
    for run in re.split(r"^> ", trace, flags=re.M)[1:]:
        if re.search(r"^  \| DLScan\(", run, re.M):
            scanning.add(run.split(None, 1)[0])
    if not scanning:
        return ["list_places.py: no scan was read from the tour's trace"]
    return ["bench/cases.cpp: %s scans in the tour but has no benchmark case" % name
            for name in sorted(scanning) if '{"%s",' % name not in cases]


def check_readme_diff(root):
    """The README's example of diff through a recording gives the runs the
    recording test counts (tests/diff/CMakeLists.txt, with the recording's
    own seed and runs)."""
    readme = (root / "README.md").read_text()
    tests = (root / "tests/diff/CMakeLists.txt").read_text()
    shown = re.search(r"diff --record \S+ (--seed \d+ --runs \d+) .*?\n.*?diff: (\d+) runs compared",
                      readme, re.S)
    args = re.search(r"set\(recording_args ([^)]*)\)", tests)
    counted = re.search(r"orvel_diff_test\(against_the_recording .*?diff: (\d+) runs compared",
                        tests, re.S)
    if not (shown and args and counted):
        return ["list_places.py: the README's diff example or the recording test was not read"]
    if shown.group(1) != args.group(1) or shown.group(2) != counted.group(1):
        return ["README.md: the diff example records with %s and compares %s runs; the recording "
                "test records with %s and compares %s" % (shown.group(1), shown.group(2),
                                                         args.group(1), counted.group(1))]
    return []


def readme_commands(root):
    """The names in the first column of the README's first table."""
    lines = (root / "README.md").read_text().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("| Command |"))
    names = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        names += [n.strip() for n in line.split("|")[1].split(",")]
    return names


def check_commands(root):
    names = commands(root)
    if len(names) < 2:
        return ["list_places.py: the list of commands was not read (%d commands)" % len(names)]
    faults = check_family_suites(root) + check_readme_diff(root) + check_scan_benchmarks(root)
    listed = readme_commands(root)
    if sorted(listed) != sorted(names):
        faults.append("README.md: the table of commands names %s, the plug-in %s" % (listed, names))

    tour = (root / "examples/tour.orvel").read_text()
    faults += ["examples/tour.orvel: %s is never run" % name for name in names
               if not re.search(r"^%s\b" % name, tour, re.M)]

    # "nineteen commands", "the nineteen batch-edit and macro commands".
    word = NUMBERS[len(names)] if len(names) < len(NUMBERS) else str(len(names))
    counted = re.compile(r"\b(%s)\b(?=[a-z -]{0,30}\bcommands\b)" % "|".join(NUMBERS[10:]))
    for path in COUNTED:
        said = counted.findall((root / path).read_text())
        if not said:
            faults.append("%s: the number of commands is not given" % path)
        faults += ["%s: \"%s commands\", the plug-in has %s" % (path, w, word)
                   for w in said if w != word]
    return faults


# ---- request kinds -------------------------------------------------------------


def kinds(root):
    """(code, name, takes) of every kind the host answers, in code order."""
    records = (root / "standin/interface/host_records.h").read_text()
    enum = records[records.index("enum RequestKind"):]
    codes = dict(re.findall(r"(k\w+) = (\d+),", enum[:enum.index("};")]))
    text = (root / "standin/model/request_kinds.h").read_text()
    found = re.findall(r'X\((k\w+), (\w+), [^"]*, ".*?", "([\w ]+)"\)',
                       macro_body(text, "STANDIN_REQUEST_KINDS"))
    return sorted((int(codes[code]), name, takes) for code, takes, name in found if code in codes)


def request_row(root, field):
    text = (root / "docs/modules.md").read_text()
    m = re.search(r"^\| \d+ \| `%s` \| (.*) \|$" % field, text, re.M)
    return m.group(1) if m else None


def check_kinds(root):
    found = kinds(root)
    if len(found) < 8:
        return ["list_places.py: the list of request kinds was not read (%d kinds)" % len(found)]
    faults = []
    row = request_row(root, "kind")
    want = ", ".join("%d %s" % (code, name) for code, name, _ in found)
    if row != want:
        faults.append("docs/modules.md: the request's kind is \"%s\", the host's kinds \"%s\"" %
                      (row, want))
    # The mode row gives each kind's mode: the codes in its parentheses, and
    # the selections and picks by name.
    row = request_row(root, "mode") or ""
    moded = {int(n) for group in re.findall(r"\(([\d, ]+)\)", row) for n in group.split(",")}
    moded |= {code for code, name, _ in found if re.search(r"\b%ss\b" % name, row)}
    faults += ["docs/modules.md: the request's mode is not given for kind %d (%s)" % (code, name)
               for code, name, _ in found if code not in moded]
    return faults


def main():
    root = pathlib.Path(sys.argv[1])
    faults = {"fields": check_fields, "commands": check_commands, "kinds": check_kinds}[sys.argv[2]](root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
