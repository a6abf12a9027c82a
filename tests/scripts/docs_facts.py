#!/usr/bin/env python3
"""Documents against the one source of each fact they tell.

  docs_facts.py rules RULES_H MODULES_MD
      docs/modules.md's table of rules against standin/interface/rules.h:
      every rule a module can break (fault Plugin) has its row, and no row
      names a rule that the list does not have.
      Every such rule is also named in the list of where each rule is judged.
  docs_facts.py worlds MODULES_MD [RUNNER...] TOOL MODULE
      docs/modules.md's table of worlds ("What check tries") against the
      worlds that `check` names in its first line, in their order.
  docs_facts.py options --root SOURCE_DIR [--emulator RUNNER...] TOOL
      every option that `--help`, `check --help` and `diff --help` print
      against the manual page (docs/orvel-host.1.in) and the synopses of
      docs/scripts.md and README.md: each one there, and none there that the
      tool does not take; the exit codes of `--help`, with their meanings,
      against the manual page's EXIT STATUS, and the codes against
      docs/scripts.md's table; then each of the manual page's examples is
      run.

Exit 0 when they agree, 1 with each difference printed.
"""
import argparse
import os
import re
import shlex
import subprocess
import tempfile
import sys

problems = []


def problem(text):
    problems.append(text)
    print("FAILED: " + text)


# ---- rules ------------------------------------------------------------------


def module_rules(rules_h):
    with open(rules_h, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("#define STANDIN_RULES(X)"):text.index("enum class Rule")]
    found = re.findall(r"\bX\((\w+),\s*(Plugin|Script),", body)
    if not found:
        problem(f"{rules_h}: no rule read")
    return [name for name, fault in found if fault == "Plugin"], {name for name, _ in found}


def table_rules(modules_md):
    """The rule names of the table whose header begins with `| Rule |`."""
    with open(modules_md, encoding="utf-8") as f:
        lines = f.read().split("\n")
    names, inside = [], False
    for line in lines:
        if line.startswith("| Rule |"):
            inside = True
            continue
        if inside and not line.startswith("|"):
            break
        if inside and not line.startswith("|---"):
            first = line.split("|")[1]
            names += [n.strip() for n in first.split(",")]
    if not names:
        problem(f"{modules_md}: no table of rules")
    return names


def check_rules(rules_h, modules_md):
    plugin_rules, all_rules = module_rules(rules_h)
    rows = table_rules(modules_md)
    for name in plugin_rules:
        if name not in rows:
            problem(f"{modules_md}: the rule {name} ({rules_h}) has no row")
    for name in rows:
        if name not in all_rules:
            problem(f"{modules_md}: a row for {name}, which {rules_h} does not list")
        elif name not in plugin_rules:
            problem(f"{modules_md}: a row for {name}, a script's fault, not a module's")
    seen = set()
    for name in rows:
        if name in seen:
            problem(f"{modules_md}: two rows for {name}")
        seen.add(name)
    with open(modules_md, encoding="utf-8") as f:
        text = f.read()
    head = "Where each rule is judged"
    if head not in text:
        problem(f"{modules_md}: no list of where each rule is judged")
        return
    judged = text[text.index(head):text.index("\n## ", text.index(head))]
    for name in plugin_rules:
        if not re.search(r"\b" + name + r"\b", judged):
            problem(f"{modules_md}: the rule {name} is not in the list of where each rule is judged")


# ---- worlds -----------------------------------------------------------------


def check_worlds(modules_md, command):
    with open(modules_md, encoding="utf-8") as f:
        lines = f.read().split("\n")
    documented, inside = [], False
    for line in lines:
        if line.startswith("| World |"):
            inside = True
            continue
        if inside and not line.startswith("|"):
            break
        if inside and not line.startswith("|---"):
            documented.append(line.split("|")[1].strip().strip("`"))
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    first = done.stdout.split("\n", 1)[0]
    m = re.search(r"generated worlds? \(([^)]*)\)$", first)
    if not m:
        problem(f"check names no worlds in its first line: {first!r}")
        return
    named = [w.strip() for w in m.group(1).split(",")]
    if named != documented:
        problem(f"{modules_md}: the worlds {documented}, check's {named}")


# ---- options ----------------------------------------------------------------

OPTION = re.compile(r"^  (?:(-[A-Za-z]), ?)?(--[a-z][a-z-]*)")


def help_options(command, subcommand):
    args = command + ([subcommand] if subcommand else []) + ["--help"]
    done = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        problem(f"{' '.join(args)}: exit {done.returncode}")
    options = []
    for line in done.stdout.splitlines():
        m = OPTION.match(line)
        if m and m.group(2) != "--help":
            options.append((m.group(1), m.group(2)))
    if not options:
        problem(f"{' '.join(args)}: no option read")
    return options


def roff_text(line):
    return re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace("\\e", "\\")


def manual_parts(path):
    """The manual page's synopsis lines of each form ('' the tool's own,
    'check', 'diff') and the text of its OPTIONS section."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    synopsis, options, section = {}, [], None
    for k, line in enumerate(lines):
        if line.startswith(".SH "):
            section = line[4:].strip()
            continue
        if section == "SYNOPSIS" and line.startswith(".B orvel-host"):
            form = line[len(".B orvel-host"):].strip()
            words = roff_text(lines[k + 1]) if k + 1 < len(lines) else ""
            synopsis.setdefault(form, []).append(words)
        elif section == "OPTIONS":
            options.append(roff_text(line))
    return synopsis, "\n".join(options)


def scripts_md_parts(path):
    """docs/scripts.md: each form's synopsis lines (in ```text blocks) and
    the option list under "The command line"."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    synopsis = {}
    for block in re.findall(r"```text\n(.*?)```", text, re.S):
        form = None
        for line in block.splitlines():
            m = re.match(r"orvel-host (check|diff)\b(.*)", line)
            if m:
                form = m.group(1)
                synopsis.setdefault(form, []).append(m.group(2))
            elif form and line.startswith(" "):  # the synopsis goes on
                synopsis[form].append(line)
            else:
                form = None
    start = text.index("## The command line")
    end = text.index("\n## ", start + 1)
    return synopsis, text[start:end]


def readme_synopsis(path):
    """README.md's synopses of check and diff: indented lines that begin
    with `orvel-host check` or `orvel-host diff`, and the lines indented
    further that go on with them."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    synopsis, form = {}, None
    for line in lines:
        m = re.match(r"    orvel-host (check|diff)\b(.*)", line)
        if m:
            form = m.group(1)
            synopsis.setdefault(form, []).append(m.group(2))
        elif form and line.startswith("     "):
            synopsis[form].append(line)
        else:
            form = None
    return synopsis


def named_options(text):
    return set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", text))


def check_form(where, form, taken, text):
    named = named_options(text)
    for short, long in taken:
        if long not in named:
            problem(f"{where}: {form or 'orvel-host'}: {long} is not there")
        if short and not re.search(r"(?<![\w-])" + re.escape(short) + r"\b", text):
            problem(f"{where}: {form or 'orvel-host'}: {short} is not there")
    for long in sorted(named - {l for _, l in taken} - {"--help", "--version", "--empty"}):
        problem(f"{where}: {form or 'orvel-host'}: names {long}, which the tool does not take")


def check_options(root, command):
    manual, manual_options = manual_parts(os.path.join(root, "docs/orvel-host.1.in"))
    md_synopsis, md_options = scripts_md_parts(os.path.join(root, "docs/scripts.md"))
    readme = readme_synopsis(os.path.join(root, "README.md"))
    own = help_options(command, None)
    check_form("the manual page's OPTIONS", "", own, manual_options)
    check_form("docs/scripts.md's command line", "", own, md_options)
    for form in ("check", "diff"):
        taken = help_options(command, form)
        check_form("the manual page's SYNOPSIS", form, taken, "\n".join(manual.get(form, [])))
        check_form("docs/scripts.md's synopsis", form, taken, "\n".join(md_synopsis.get(form, [])))
        check_form("README.md's synopsis", form, taken, "\n".join(readme.get(form, [])))


def help_exit_codes(command):
    """{codes: meaning} of what `--help` lists under "Exit codes:", each
    meaning's lines joined."""
    done = subprocess.run(command + ["--help"], capture_output=True, text=True, timeout=120)
    text = done.stdout
    if "\nExit codes:\n" not in text:
        problem("--help lists no exit codes")
        return {}
    meanings, codes = {}, None
    for line in text.split("\nExit codes:\n", 1)[1].splitlines():
        m = re.match(r"^  (\d+(?:, \d+)*)(?:\s+(.*))?$", line)
        if m:
            codes = m.group(1)
            meanings[codes] = m.group(2) or ""
        elif line.startswith("      ") and codes is not None:
            meanings[codes] += " " + line.strip()
        elif line and not line.startswith(" "):
            break
    return {codes: " ".join(meaning.split()) for codes, meaning in meanings.items()}


def troff_text(text):
    """The words of a manual page's lines, its font changes and escapes
    read as the reader sees them."""
    text = re.sub(r"\\f[BIRP]", "", text).replace("\\-", "-").replace("\\e", "\\")
    return " ".join(text.split())


def check_exit_codes(root, command):
    """The manual page's EXIT STATUS against --help: the same codes of the
    tool's own (below 128) with the same meanings, and every signal's code
    that --help names, in the same words (the Windows build names none)."""
    with open(os.path.join(root, "docs/orvel-host.1.in"), encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"\.SH EXIT STATUS\n(.*?)\n\.SH ", text, re.S)
    manual = {}
    for m in re.finditer(r"^\.B ([\d, ]+)\n(.*?)(?=^\.TP|\Z)", section.group(1) if section else "",
                         re.M | re.S):
        manual[m.group(1)] = troff_text(m.group(2))
    shown = help_exit_codes(command)
    own = {codes for codes in shown if not signal_codes(codes)}
    for codes in own:
        if codes not in manual:
            problem(f"the manual page's EXIT STATUS lacks {codes}, which --help lists")
        elif manual[codes] != shown[codes]:
            problem(f"the manual page's EXIT STATUS gives {codes} as \"{manual[codes]}\", "
                    f"--help as \"{shown[codes]}\"")
    for codes in manual:
        if not signal_codes(codes) and codes not in shown:
            problem(f"the manual page's EXIT STATUS lists {codes}, which --help does not")
    # The signals' codes: every one --help gives (a build may give fewer),
    # in the same words where it gives the same ones.
    signals = {codes for codes in shown if signal_codes(codes)}
    for codes in signals:
        lacking = signal_codes(codes) - set().union(*map(signal_codes, manual))
        if lacking:
            problem(f"the manual page's EXIT STATUS lacks {sorted(lacking)}, which --help lists")
        elif codes in manual and manual[codes] != shown[codes]:
            problem(f"the manual page's EXIT STATUS gives {codes} as \"{manual[codes]}\", "
                    f"--help as \"{shown[codes]}\"")
    # docs/scripts.md's table tells more of each code: the same codes.
    with open(os.path.join(root, "docs/scripts.md"), encoding="utf-8") as f:
        doc = f.read()
    table = doc[doc.index("| Exit code | Meaning |"):].split("\n\n", 1)[0]
    listed = set(re.findall(r"^\| ([\d, ]+) \|", table, re.M))
    for codes in sorted(own - listed):
        problem(f"docs/scripts.md's table of exit codes lacks {codes}, which --help lists")
    for codes in sorted(c for c in listed - own if not signal_codes(c)):
        problem(f"docs/scripts.md's table of exit codes lists {codes}, which --help does not")
    for codes in signals:
        lacking = signal_codes(codes) - set().union(*map(signal_codes, listed))
        if lacking:
            problem(f"docs/scripts.md's table of exit codes lacks {sorted(lacking)}, which --help lists")


def signal_codes(codes):
    """The codes of an entry that are a signal's end (above 128), as numbers."""
    return {int(c) for c in codes.split(",") if int(c) > 128}


def run_manual_examples(root, command):
    """Each line of the manual page's EXAMPLES, run by the shell in a fresh
    folder that holds the repository's examples/, with `orvel-host` the
    tool: each must exit 0."""
    with open(os.path.join(root, "docs/orvel-host.1.in"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"\.SH EXAMPLES\n\.nf\n(.*?)\n\.fi", text, re.S)
    if not block:
        problem("the manual page has no EXAMPLES")
        return
    with tempfile.TemporaryDirectory() as work:
        os.symlink(os.path.join(os.path.abspath(root), "examples"), os.path.join(work, "examples"))
        wrapper = os.path.join(work, "bin", "orvel-host")
        os.makedirs(os.path.dirname(wrapper))
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec " + " ".join(shlex.quote(c) for c in command) + ' "$@"\n')
        os.chmod(wrapper, 0o755)
        env = dict(os.environ, PATH=os.path.dirname(wrapper) + os.pathsep + os.environ["PATH"])
        for line in block.group(1).split("\n"):
            shell_line = roff_text(line)
            done = subprocess.run(["sh", "-c", shell_line], cwd=work, env=env, capture_output=True,
                                  text=True, errors="replace", timeout=300)
            if done.returncode != 0:
                problem(f"the manual page's example {shell_line}: exit {done.returncode}\n"
                        f"{done.stdout}{done.stderr}")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "rules":
        check_rules(sys.argv[2], sys.argv[3])
    elif len(sys.argv) > 1 and sys.argv[1] == "worlds":
        *tool, module = sys.argv[3:]
        check_worlds(sys.argv[2], tool + ["check", "--seed", "1", "--runs", "1", "--plugin", module])
    else:
        p = argparse.ArgumentParser()
        p.add_argument("mode", choices=["options"])
        p.add_argument("--root", required=True)
        p.add_argument("--emulator", nargs="*", default=[])
        p.add_argument("tool")
        a = p.parse_args()
        check_options(a.root, a.emulator + [a.tool])
        check_exit_codes(a.root, a.emulator + [a.tool])
        run_manual_examples(a.root, a.emulator + [a.tool])
    if problems:
        sys.exit(1)
    print("passed")


main()
