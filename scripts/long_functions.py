#!/usr/bin/env python3
"""Lists the functions longer than a limit in the project's C++ sources.

A function's length is counted from the line of its name to the line of
its closing brace, as a reader scrolls through it; lambdas and local
classes count with the function around them. The sources are read as
text (comments and literals blanked out first), without compiling them:
a body is a brace block opened after a closing parenthesis (and any
const, noexcept, override, a trailing return type or a constructor's
member initialisers) at namespace or class scope. Braces inside
parentheses (a default argument "= {}") or after a member's name in a
constructor's initialisers belong to the head, not to a body.

usage: scripts/long_functions.py [--max LINES] [FOLDER or FILE...]
       (default: 80 lines, and the folders of FOLDERS below: the ones
       --help lists)
Exits 1 when a function is longer, listing each as file:line: name (N lines);
2 when a folder or file it is to measure is not there (a folder renamed
without this list following it would otherwise go unmeasured).
"""
import argparse
import pathlib
import re
import sys

# The folders measured when none is named, each of them required to exist.
FOLDERS = ["hostapi", "plugin", "commands", "standin"]
SUFFIXES = {".cpp", ".cc", ".h", ".hpp"}
CONTROL = {"if", "for", "while", "switch", "catch", "do", "else", "try", "return"}


def blank(text):
    """The text with comments, string and character literals replaced by spaces."""
    out, i, n = [], 0, len(text)
    keep = lambda s: "".join(c if c == "\n" else " " for c in s)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(keep(text[i:j]))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(keep(text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                j = n if end < 0 else end + len(m.group(1)) + 2
                out.append(keep(text[i:j]))
                i = j
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(keep(text[i:j + 1]))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def function_head(before):
    """The function's name if the text before a '{' ends a function's head."""
    head = before.strip()
    # A constructor's member initialisers: name(args) : a_(x), b_{y}
    initialisers = re.search(r"\)\s*:(?!:)", head)
    if initialisers:
        head = head[:initialisers.start() + 1]
    head = re.sub(r"(\s*(const|noexcept|override|final|mutable|&|&&|->\s*[\w:<>,\s*&]+))*$", "", head)
    if not head.endswith(")"):
        return None
    depth, k = 0, len(head) - 1
    while k >= 0:
        if head[k] == ")":
            depth += 1
        elif head[k] == "(":
            depth -= 1
            if depth == 0:
                break
        k -= 1
    m = re.search(r"([~\w:]+|operator\s*\S+)\s*$", head[:k])
    if not m:
        return None
    name = m.group(1)
    if name.split("::")[-1] in CONTROL:
        return None
    return name


def in_initialisers(before):
    """Whether a '{' here opens a member's initialiser: name(...) : a_(x), b_{"""
    return re.search(r"\)\s*:(?!:)", before) is not None and re.search(r"\w\s*$", before) is not None


def functions(path):
    text = blank(path.read_text(encoding="utf-8", errors="replace"))
    stack = []  # per open brace: None (a scope) or (name, start line)
    last = 0    # where the text of the present statement begins
    found = []
    parens = 0  # open parentheses of the present statement
    for i, c in enumerate(text):
        if c == "(":
            parens += 1
        elif c == ")":
            parens = max(0, parens - 1)
        elif c == "{" and (parens > 0 or in_initialisers(text[last:i])):
            stack.append("head")  # part of the head or an expression: `last` stays
        elif c == "}" and stack and stack[-1] == "head":
            stack.pop()
        elif c == "{":
            inside_function = any(s is not None and s != "head" for s in stack)
            name = None if inside_function else function_head(text[last:i])
            if name:
                found_at = text.rfind(name.split("::")[-1], last, i)
                start = text.count("\n", 0, found_at if found_at >= 0 else i) + 1
                stack.append((name, start))
            else:
                stack.append(None)
            last = i + 1
        elif c == "}":
            if stack:
                top = stack.pop()
                if top is not None and top != "head":
                    end = text.count("\n", 0, i) + 1
                    found.append((top[0], top[1], end - top[1] + 1))
            last = i + 1
            parens = 0
        elif c == ";":
            last = i + 1
            parens = 0
    return found


def main():
    ap = argparse.ArgumentParser(description="Functions longer than a limit.")
    ap.add_argument("--max", type=int, default=80)
    ap.add_argument("folders", nargs="*", default=FOLDERS, metavar="FOLDER",
                    help="folders or files to measure (default: %s)" % " ".join(FOLDERS))
    args = ap.parse_args()
    root = pathlib.Path(__file__).resolve().parent.parent
    missing = [folder for folder in args.folders if not (root / folder).exists()]
    if missing:
        for folder in missing:
            print(f"long_functions.py: {folder}: no such folder or file", file=sys.stderr)
        return 2
    long_ones = []
    for folder in args.folders:
        given = root / folder
        for path in [given] if given.is_file() else sorted(given.rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                for name, line, length in functions(path):
                    if length > args.max:
                        long_ones.append((path.relative_to(root), line, name, length))
    for path, line, name, length in long_ones:
        print(f"{path}:{line}: {name} ({length} lines)")
    return 1 if long_ones else 0


if __name__ == "__main__":
    sys.exit(main())
