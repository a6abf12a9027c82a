#!/usr/bin/env python3
"""The commands' guide, written once in docs/commands.md.

  commands_guide.py render --version 2.07 --out COMMANDS.txt docs/commands.md
      writes COMMANDS.txt, the package's guide for the people who run the
      commands: plain text with Windows line ends, no line over 78 columns.
  commands_guide.py check-scripts docs/commands.md docs/scripts.md
      checks the reference part of docs/scripts.md ("The commands") against
      the same facts: a section for every command and the about entry, each
      prompt and its kind in order, and what it says of undo.

Exit 0 when done, 1 when a check finds a difference (each one printed), 2
when the source cannot be read as described at its top.
"""

import argparse
import os
import re
import sys
import tempfile
import textwrap

WIDTH = 78
RULE = "-" * WIDTH
LABELS = ("For", "Changes", "Undo", "Good to know", "In a macro")


class SourceError(Exception):
    pass


def table_rows(lines, heading):
    """The body rows of the first table under `## heading`, as lists of cells."""
    try:
        start = lines.index("## " + heading)
    except ValueError:
        raise SourceError(f"no section '## {heading}'")
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if line.startswith("|"):
            rows.append([c.strip() for c in line.strip().strip("|").split("|")])
        elif rows:
            break
    if len(rows) < 2:
        raise SourceError(f"no table under '## {heading}'")
    return rows[2:]  # past the header and its separator


def code(cell, where):
    m = re.fullmatch(r"`(.*)`", cell)
    if not m:
        raise SourceError(f"{where}: a prompt is written in backticks: {cell}")
    return m.group(1)


class Source:
    """The facts and the prose of docs/commands.md."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.questions = {}  # command -> [(prompt, answer word)]
        for row in table_rows(lines, "The questions"):
            command, number, prompt, answer = row
            asked = self.questions.setdefault(command, [])
            if int(number) != len(asked) + 1:
                raise SourceError(f"{command}: question {number} out of order")
            asked.append((code(prompt, command), answer))
        self.shown = {row[0]: row[2] for row in table_rows(lines, "Values shown")}
        self.effects = {}
        for command, acts_on, changes, screen, undo in table_rows(lines, "What they change"):
            self.effects[command] = dict(acts_on=acts_on, changes=changes, screen=screen, undo=undo)
        self.commands = list(self.effects)  # in the about entry's order
        self.answer_words = {}
        for word, guide, scripts in table_rows(lines, "Answers"):
            self.answer_words[word] = (guide, scripts)
        self.words = {}
        start = lines.index("## Answers")
        second = [i for i, l in enumerate(lines) if i > start and l.startswith("| Word |")]
        if second:
            for line in lines[second[0] + 2:]:
                if not line.startswith("|"):
                    break
                word, text = [c.strip() for c in line.strip().strip("|").split("|")]
                self.words[word] = text
        self.sections = self._guide(lines)
        self._check()

    def _guide(self, lines):
        """`### NAME - about line` sections of "## The guide": their headings
        and their labelled paragraphs, each a list of blocks."""
        start = lines.index("## The guide")
        sections = {}
        name = None
        for line in lines[start + 1:] + [""]:
            if line.startswith("### "):
                title = line[4:]
                name = title.split(" - ")[0]
                sections[name] = dict(title=title, paragraphs=[])
                block = None
                continue
            if name is None:
                continue
            paragraphs = sections[name]["paragraphs"]
            m = re.match(r"\*\*(.+?):\*\* ?(.*)", line)
            if m:
                if m.group(1) not in LABELS:
                    raise SourceError(f"{name}: unknown label {m.group(1)}")
                paragraphs.append((m.group(1), [["text", m.group(2)]]))
            elif not paragraphs:
                if line.strip():
                    raise SourceError(f"{name}: text before the first label: {line}")
            elif line.startswith("    "):
                blocks = paragraphs[-1][1]
                if blocks[-1][0] != "code":
                    blocks.append(["code", ""])
                blocks[-1][1] += line[4:] + "\n"
            elif not line.strip():
                blocks = paragraphs[-1][1]
                if blocks[-1][0] != "gap":
                    blocks.append(["gap", ""])
            else:
                blocks = paragraphs[-1][1]
                if line.startswith("- "):
                    blocks.append(["item", line[2:]])
                elif blocks[-1][0] in ("text", "item"):
                    blocks[-1][1] += " " + line
                else:
                    blocks.append(["text", line])
        return sections

    def _check(self):
        for command in self.commands:
            if command not in self.sections:
                raise SourceError(f"{command}: no section in '## The guide'")
            for prompt, answer in self.questions.get(command, []):
                if answer not in self.answer_words:
                    raise SourceError(f"{command}: answer '{answer}' is not in '## Answers'")
                if "!01" in prompt and command not in self.shown:
                    raise SourceError(f"{command}: '{prompt}' shows a value not in '## Values shown'")
            e = self.effects[command]
            for key in ("acts_on", "screen"):
                if e[key] not in self.words:
                    raise SourceError(f"{command}: '{e[key]}' is not in the table of words")
            if e["undo"] not in ("one step", "none"):
                raise SourceError(f"{command}: undo is 'one step' or 'none', not '{e['undo']}'")
        for command in self.questions:
            if command not in self.effects:
                raise SourceError(f"{command}: asks questions but has no row in 'What they change'")

    def changes_drawing(self, command):
        return self.effects[command]["acts_on"] not in ("macro variable", "host setting", "nothing")


# ---- COMMANDS.txt ----------------------------------------------------------------


def wrap(text, indent="", hanging=None):
    hanging = indent if hanging is None else hanging
    return textwrap.wrap(" ".join(text.split()), WIDTH, initial_indent=indent,
                         subsequent_indent=hanging, break_on_hyphens=False, break_long_words=False)


def render_blocks(blocks, first_prefix=""):
    out = []
    for kind, text in blocks:
        if kind == "text":
            if first_prefix:
                out += wrap(first_prefix + text)
                first_prefix = ""
            else:
                out += wrap(text)
        elif kind == "item":
            out += wrap(text, "  - ", "    ")
        elif kind == "code":
            out += ["    " + l for l in text.rstrip("\n").split("\n")]
        elif kind == "gap":
            out.append("")
    while out and out[-1] == "":
        out.pop()
    return out


def paragraphs_of(section, label):
    return [blocks for l, blocks in section["paragraphs"] if l == label]


def render_section(src, command):
    section = src.sections[command]
    e = src.effects[command]
    out = [RULE, section["title"], RULE]
    for blocks in paragraphs_of(section, "For"):
        out += render_blocks(blocks) + [""]
    asked = src.questions.get(command, [])
    if asked:
        out.append("Questions, in this order:")
        for number, (prompt, answer) in enumerate(asked, 1):
            if prompt:
                shown = prompt.replace("!01", src.shown[command]) if "!01" in prompt else prompt
                out.append(f'  {number}. "{shown}"')
            else:
                out.append(f"  {number}. (no prompt of its own)")
            out += wrap("Answer: " + src.answer_words[answer][0] + ".", "     ")
        if any(answer == "colour dialog" for _, answer in asked):
            out += wrap("A cancel at a prompt changes nothing; the colour dialog closed "
                        "without a choice is no cancel (see below).", "  ", "  ")
        else:
            out.append("  A cancel at any question changes nothing.")
    elif command != "about":
        out.append("Questions: none. It starts at once.")
    else:
        out.append("Questions: none.")
    out.append("")
    if paragraphs_of(section, "Undo") and e["undo"] != "one step":
        raise SourceError(f"{command}: an Undo paragraph, but no undo step in 'What they change'")
    if command != "about":
        out.append("What it changes:")
        out += wrap("Acts on: " + src.words[e["acts_on"]], "  ", "    ")
        out += wrap("Changes: " + e["changes"] + "; " + src.words[e["screen"]], "  ", "    ")
        for blocks in paragraphs_of(section, "Changes"):
            out += [""] + render_blocks(blocks)
        out.append("")
        if e["undo"] == "one step":
            out += wrap("Undo: one undo step takes the whole run back.")
            for blocks in paragraphs_of(section, "Undo"):
                out += [""] + render_blocks(blocks)
        elif src.changes_drawing(command):
            out += wrap("Undo: none. The command changes the drawing where it stands: save "
                        "the drawing before you run it.")
        else:
            out += wrap("Undo: none, and none is needed: the drawing is not changed.")
        out.append("")
    else:
        for blocks in paragraphs_of(section, "Changes"):
            out += render_blocks(blocks) + [""]
    for label in ("Good to know", "In a macro"):
        for blocks in paragraphs_of(section, label):
            out += render_blocks(blocks, label + ": ") + [""]
    return out


def render(src, version):
    title = f"ORVEL {version}: the commands"
    out = [title, "=" * len(title), ""]
    for blocks in paragraphs_of(src.sections["Opening"], "For"):
        out += render_blocks(blocks) + [""]
    out.append("Sections, in the order of the about entry:")
    for command in src.commands:
        out.append("  " + src.sections[command]["title"])
    out.append("")
    for command in src.commands:
        out += render_section(src, command)
    while out[-1] == "":
        out.pop()
    for number, line in enumerate(out, 1):
        if len(line) > WIDTH or not line.isascii():
            raise SourceError(f"COMMANDS.txt line {number} is over {WIDTH} columns or not ASCII: {line}")
    return "".join(line.rstrip(" ") + "\r\n" for line in out)


def write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".COMMANDS-")
    try:
        with os.fdopen(fd, "w", encoding="ascii", newline="") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


# ---- docs/scripts.md ---------------------------------------------------------------


def check_scripts(src, scripts_path):
    with open(scripts_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index("## The commands")
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    sections = {}
    name = None
    for line in lines[start + 1:end]:
        m = re.match(r"### ([A-Za-z0-9]+): ", line)
        if m:
            name = m.group(1)
            sections[name] = []
        elif name:
            sections[name].append(line)
    problems = []
    for command in src.commands:
        if command not in sections:
            problems.append(f"{scripts_path}: no section '### {command}: ...' in 'The commands'")
            continue
        body = sections[command]
        rows = [[c.strip() for c in l.strip().strip("|").split("|")]
                for l in body if re.match(r"\| *[0-9]+ *\|", l)]
        asked = src.questions.get(command, [])
        if len(rows) != len(asked):
            problems.append(f"{command}: docs/scripts.md lists {len(rows)} answers, "
                            f"docs/commands.md {len(asked)}")
        for number, (row, (prompt, answer)) in enumerate(zip(rows, asked), 1):
            wanted = src.answer_words[answer][1]
            cell = row[1]
            if prompt:
                if cell != f"`{prompt}`":
                    problems.append(f"{command} {number}: docs/scripts.md has the prompt {cell}, "
                                    f"docs/commands.md `{prompt}`")
            elif not cell.startswith("("):
                problems.append(f"{command} {number}: the prompt is empty, docs/scripts.md has {cell}")
            if wanted.startswith("("):
                if wanted.strip("()") not in cell:
                    problems.append(f"{command} {number}: docs/scripts.md does not name {wanted}")
            elif row[2] != wanted:
                problems.append(f"{command} {number}: docs/scripts.md has the kind '{row[2]}', "
                                f"docs/commands.md '{wanted}'")
        text = " ".join(body)
        if src.effects[command]["undo"] == "one step":
            if "One undo step" not in text:
                problems.append(f"{command}: docs/scripts.md does not say 'One undo step'")
        elif "One undo step" in text:
            problems.append(f"{command}: docs/scripts.md says 'One undo step', docs/commands.md none")
        elif src.changes_drawing(command) and "No undo step" not in text:
            problems.append(f"{command}: docs/scripts.md does not say 'No undo step'")
    for extra in sorted(set(sections) - set(src.commands)):
        problems.append(f"{scripts_path}: section {extra} is not a command of docs/commands.md")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="action", required=True)
    r = sub.add_parser("render")
    r.add_argument("--version", required=True)
    r.add_argument("--out", required=True)
    r.add_argument("source")
    c = sub.add_parser("check-scripts")
    c.add_argument("source")
    c.add_argument("scripts")
    args = parser.parse_args()
    try:
        src = Source(args.source)
        if args.action == "render":
            write_atomically(args.out, render(src, args.version))
            return 0
        problems = check_scripts(src, args.scripts)
    except (SourceError, OSError, ValueError) as e:
        print(f"commands_guide.py: {args.source}: {e}", file=sys.stderr)
        return 2
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
