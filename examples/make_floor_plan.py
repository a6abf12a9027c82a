#!/usr/bin/env python3
"""Writes examples/floor-plan.json: one storey of a small office, a few
hundred entities on nine layers, in the drawing-file format of orvel-host.

The layer table is in the order a drawing collects layers over the years,
with numbers out of order; FIXLAYER puts them in order. Run it again after
changing it; the JSON is committed so that the tour needs no Python.
"""
import sys

LINE, ARC, CIRCLE, TEXT, DIMENSION, MPOLY, NOTE = 1, 2, 3, 5, 8, 17, 0x81

# name, number; table order as the drawing holds it.
LAYERS = [("WALLS", 300), ("MERGE", 0), ("DOORS", 258), ("STANDARD", 1),
          ("FURNITURE", 263), ("TEXT", 257), ("DIMENSIONS", 290),
          ("NOTES", 270), ("HATCH", 256)]
NR = dict(LAYERS)

ROOMS = ["Entrance", "Reception", "Office 1", "Office 2", "Office 3",
         "Meeting", "Kitchen", "Storage", "WC", "Server", "Archive", "Corridor"]

entities = []


def add(type_, color, layer, line_style=0, fill_style=0, width="0.0",
        font=0, stretch="1.0"):
    entities.append((len(entities) + 1, type_, color, NR[layer], line_style,
                     fill_style, width, font, stretch))


for r, room in enumerate(ROOMS):
    for _ in range(12):                      # wall segments, 0.5 wide
        add(LINE, 7, "WALLS", width="0.5")
    add(ARC, 3, "DOORS", line_style=2, width="0.25")      # door swing
    add(LINE, 3, "DOORS", width="0.25")                   # door leaf
    if r % 3 == 0:
        add(LINE, 6, "WALLS", line_style=1, width="0.35")  # window
    # room name; a few were set in Arial already, some are condensed
    add(TEXT, 2, "TEXT", font=0 if r % 4 == 0 else 3,
        stretch="0.8" if r % 5 == 1 else "1.0")
    add(TEXT, 2, "TEXT", font=3, stretch="1.0")           # room area
    add(MPOLY, 8, "HATCH", fill_style=4 if r % 2 else 6)  # floor hatch
    for k in range(3):                                    # furniture
        add(LINE, 5, "FURNITURE", width="0.18")
    add(MPOLY, 5, "FURNITURE", fill_style=0)              # a table
    if r % 4 == 2:
        add(CIRCLE, 5, "FURNITURE", width="0.18")         # a column
    for _ in range(2):                                    # dimensions
        add(DIMENSION, 4, "DIMENSIONS", line_style=1, width="0.13")
    if r % 2 == 0:
        add(NOTE, 1, "NOTES")                             # a reviewer's note

# the frame and its title block on the standard layer
for _ in range(4):
    add(LINE, 7, "STANDARD", width="0.7")
add(TEXT, 7, "STANDARD", font=3, stretch="1.0")
add(TEXT, 7, "STANDARD", font=3, stretch="0.8")
add(MPOLY, 7, "STANDARD", fill_style=-1)  # a legend box whose fill style reads 0xFFFF
# construction lines merged from another drawing
for _ in range(3):
    add(LINE, 255, "MERGE", line_style=3)


def main(path):
    out = ['{', '  "format": "orvel-drawing/1",',
           '  "header": {"curColor": 7, "curLayer": 300, "inchesPerUnit": 12.0},',
           '  "nextLayerNr": 301,', '  "layers": [']
    out.append(",\n".join('    {"name": "%s", "number": %d, "flags": 0}' % l for l in LAYERS))
    out.append('  ],')
    out.append('  "entities": [')
    out.append(",\n".join(
        '    {"id": %d, "type": %d, "color": %d, "layer": %d, "lineStyle": %d, "fillStyle": %d, '
        '"lineWidth": %s, "font": %d, "stretch": %s}' % e for e in entities))
    out.append('  ],')
    out.append('  "variables": {\n    "PROJECT": "Office, level 1"\n  },')
    out.append('  "selection": []')
    out.append('}')
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


main(sys.argv[1] if len(sys.argv) > 1 else "floor-plan.json")
