#!/usr/bin/env python3
"""Writes a drawing of N entities in the tool's own layout, as orvel-host
saves it: one entity to a line, a few layers, colours and widths that vary
so that C2LW finds work. The same N gives the same file.

usage: make_drawing.py N OUT.json
"""
import sys

LAYERS = [("WALLS", 300), ("DOORS", 258), ("TEXT", 257), ("NOTES", 270)]
WIDTHS = ["0.5", "0.25", "1.0", "0.35", "2.0"]


def main():
    n = int(sys.argv[1])
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as out:
        out.write('{\n  "format": "orvel-drawing/1",\n')
        out.write('  "header": {"curColor": 7, "curLayer": 300, "inchesPerUnit": 12.0},\n')
        out.write('  "nextLayerNr": 301,\n  "layers": [')
        out.write(",".join('\n    {"name": "%s", "number": %d, "flags": 0}' % l for l in LAYERS))
        out.write('\n  ],\n  "entities": [')
        chunk = []
        for i in range(1, n + 1):
            kind = (1, 5, 17, 129)[i % 4]
            chunk.append(
                '%s\n    {"id": %d, "type": %d, "color": %d, "layer": %d, "lineStyle": 0, '
                '"fillStyle": %d, "lineWidth": %s, "font": %d, "stretch": 1.0}'
                % ("," if i > 1 else "", i, kind, i % 8, LAYERS[i % 4][1], -1 if kind == 17 else 0,
                   WIDTHS[i % 5], 3 if kind == 5 else 0))
            if len(chunk) == 10000:
                out.write("".join(chunk))
                chunk = []
        out.write("".join(chunk))
        out.write('\n  ],\n  "variables": {},\n  "selection": []\n}\n')


if __name__ == "__main__":
    main()
