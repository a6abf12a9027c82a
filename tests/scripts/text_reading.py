#!/usr/bin/env python3
"""Texts read one way: a script line is UTF-8 like a drawing's strings, each
character up to U+00FF one byte of the host's texts; a character above it
and bytes that are no UTF-8 are refused with their place; \\xHH stays.

  text_reading.py TOOL PLUGIN WORK
"""
import json
import os
import subprocess
import sys

tool, plugin, work = sys.argv[1:4]
os.makedirs(work, exist_ok=True)
env = dict(os.environ, ORVEL_PLUGIN=plugin)


def fail(why):
    print("FAIL:", why)
    sys.exit(1)


def run(args, script):
    path = os.path.join(work, "script.orvel")
    with open(path, "wb") as f:
        f.write(script)
    p = subprocess.run([tool] + args + [path], env=env, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


drawing = os.path.join(work, "latin1.json")
with open(drawing, "w", encoding="utf-8") as f:
    json.dump({"format": "orvel-drawing/1", "nextLayerNr": 301,
               "layers": [{"name": "GÄRTEN", "number": 300, "flags": 0}],
               "entities": []}, f, ensure_ascii=False)
saved = os.path.join(work, "saved.json")
if os.path.exists(saved):
    os.remove(saved)

# The drawing's name, the script's and the escaped one are one layer.
code, out, err = run([drawing], (
    'expect layer "GÄRTEN" number=300\n'
    'expect layer "G\\xC4RTEN" number=300\n'
    'ADDLAYER "KÜCHE"\n'
    'expect layer "KÜCHE" number=301\n'
    'expect layer "K\\xDCCHE" number=301\n'
    'expect layers 2\n'
    'save "%s"\n' % saved).encode("utf-8"))
if code != 0 or "expects: 5 passed, 0 failed" not in out:
    fail("the Latin-1 names did not read alike (exit %d): %s%s" % (code, out, err))
with open(saved, encoding="utf-8") as f:
    names = [layer["name"] for layer in json.load(f)["layers"]]
if names != ["GÄRTEN", "KÜCHE"]:
    fail("saved as %r" % names)
code, out, err = run([saved], 'expect layer "KÜCHE" number=301\n'.encode("utf-8"))
if code != 0:
    fail("the saved file read back otherwise: %s%s" % (out, err))

# Refused with the place, in characters: nothing runs.
for script, message in [
        ('ADDLAYER "ÄΩ"\n'.encode("utf-8"), "script.orvel:1:12: a character above U+00FF"),
        (b'ADDLAYER "K\xdcCHE"\n', "script.orvel:1:12: not valid UTF-8"),
        (b'ADDLAYER "\xc3"\n', "script.orvel:1:11: not valid UTF-8")]:
    code, out, err = run([drawing], script)
    if code != 2 or message not in err or "layer added" in out:
        fail("%r: exit %d, %r" % (script, code, err))
print("texts read one way")
