#!/usr/bin/env python3
"""The places that name every entity field by hand, held against the one
list of fields, STANDIN_ENTITY_FIELDS in standin/interface/host_records.h
(README.md, "Adding an entity field"): the filter fields of docs/scripts.md,
the keys of docs/drawing-format.md, the drawing generators of the examples
and the benchmark, and the validator's drawings, which vary every field.

usage: field_places.py ROOT
Exits 1 naming each place that lacks a field (or lists one the host lacks).
"""
import pathlib
import re
import sys


def fields(root):
    text = (root / "standin/interface/host_records.h").read_text()
    body = text[text.index("#define STANDIN_ENTITY_FIELDS(X)"):]
    body = body[:body.index("\n\n")]
    # X(Id, name, member, offset, Storage, kind, initial)
    return [(m.group(1), m.group(2)) for m in
            re.finditer(r"X\(\w+, (\w+), (\w+),", body)]


def main():
    root = pathlib.Path(sys.argv[1])
    names = fields(root)
    if len(names) < 8:
        print("field_places.py: the list of fields was not read (%d fields)" % len(names))
        return 1
    faults = []

    scripts = (root / "docs/scripts.md").read_text()
    m = re.search(r"hold: fields ((?:`\w+`,?\s*)+)\.", scripts)
    listed = re.findall(r"`(\w+)`", m.group(1)) if m else []
    if listed != [name for name, _ in names]:
        faults.append("docs/scripts.md: the filter's fields are %s, the host's %s" %
                      (listed, [name for name, _ in names]))

    for path in ["docs/drawing-format.md"]:
        text = (root / path).read_text()
        faults += ["%s: no `%s`" % (path, name) for name, _ in names if "`%s`" % name not in text]
    for path in ["examples/make_floor_plan.py", "bench/tool/make_drawing.py"]:
        text = (root / path).read_text()
        faults += ['%s: no "%s" key' % (path, name) for name, _ in names
                   if '"%s":' % name not in text]
    # The validator's generated drawings and worlds give every field values.
    for path in ["standin/validator/check_drawing.cpp", "standin/validator/check_worlds.cpp"]:
        text = (root / path).read_text()
        faults += ["%s: no value for %s" % (path, member) for _, member in names
                   if not re.search(r"\bf\.%s = " % member, text)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
