#!/usr/bin/env python3
"""Runs every example of the docs with orvel-host, so that they cannot drift
from the tool.

  docs_examples.py --tool EXE [--emulator RUNNER...] --root SOURCE_DIR DOC...

Fenced blocks of a doc, by their tag:
  orvel    script lines: run on examples/floor-plan.json, they must exit 0
           with every expect held;
  session  "$ orvel-host ARGS" (with "<<'EOF'" and the script's lines up to
           "EOF" as standard input), then the tool's output exactly (standard
           output, then standard error); "$ echo $?" then the exit code;
  json     a drawing: the tool must load it;
  signal   "$ orvel-host ARGS", then script lines written to its standard
           input (kept open), then SIGINT, SIGTERM or SIGHUP: sent by pid
           once the tool has run those lines; then its standard error
           exactly; "$ echo $?" then the exit code as a shell shows it
           (natively only: an emulated Windows program takes no signal);
  text     not run (a synopsis, commands of the shell).
In docs/scripts.md every block must carry one of these tags.
"""
import argparse
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FENCE = re.compile(r"^```(\S*)\s*$")


def blocks(path):
    """Yields (tag, first line number, lines) for each fenced block."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        tag, start, body = m.group(1), i + 1, []
        i += 1
        while i < len(lines) and lines[i] != "```":
            body.append(lines[i])
            i += 1
        yield tag, start, body
        i += 1


class Runner:
    def __init__(self, tool, emulator, work):
        self.command = emulator + [tool]
        self.work = work

    def run(self, args, stdin=b""):
        env = dict(os.environ)
        p = subprocess.run(self.command + args, input=stdin, cwd=self.work,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                           timeout=120)
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def check_orvel(runner, body):
    script = os.path.join(runner.work, "example.orvel")
    with open(script, "w", encoding="latin-1", newline="\n") as f:
        f.write("\n".join(body) + "\n")
    code, out, err = runner.run(["examples/floor-plan.json", "example.orvel"])
    if code != 0 or not re.search(r"^expects: \d+ passed, 0 failed$", out, re.M):
        return "exit code %d\n%s%s" % (code, out, err)
    return None


def check_session(runner, body):
    i = 0
    problems = []
    while i < len(body):
        line = body[i]
        if not line.startswith("$ "):
            return "line %d of the block: expected a \"$ \" command, found %r" % (i + 1, line)
        command = line[2:]
        i += 1
        if command == "echo $?":
            if i >= len(body) or body[i].strip() != str(code):
                problems.append("exit code %d, the block says %s" % (
                    code, body[i] if i < len(body) else "nothing"))
            i += 1
            continue
        stdin = b""
        m = re.match(r"^(.*?)\s*<<'EOF'$", command)
        if m:
            command = m.group(1)
            lines = []
            while i < len(body) and body[i] != "EOF":
                lines.append(body[i])
                i += 1
            i += 1  # EOF
            stdin = ("\n".join(lines) + "\n").encode("latin-1")
        words = shlex.split(command)
        if not words or words[0] != "orvel-host":
            return "a session runs orvel-host, not %r" % command
        expected = []
        while i < len(body) and not body[i].startswith("$ "):
            expected.append(body[i])
            i += 1
        code, out, err = runner.run(words[1:], stdin)
        got = out + err
        want = "\n".join(expected) + "\n" if expected else ""
        if got != want:
            problems.append("`%s` printed:\n%s--- the block says:\n%s" % (command, got, want))
    return "\n".join(problems) or None


def check_signal(runner, body):
    if runner.command[:-1]:
        return None  # under an emulator: no POSIX signal reaches the program
    if not body or not body[0].startswith("$ orvel-host "):
        return "a signal block begins with \"$ orvel-host ARGS\""
    words = shlex.split(body[0][2:])
    k = 1
    lines = []
    while k < len(body) and not re.match(r"^SIG(INT|TERM|HUP)$", body[k]):
        lines.append(body[k])
        k += 1
    if k == len(body):
        return "no SIGINT, SIGTERM or SIGHUP line"
    sig = getattr(signal, body[k])
    k += 1
    expected = []
    while k < len(body) and body[k] != "$ echo $?":
        expected.append(body[k])
        k += 1
    p = subprocess.Popen(runner.command + words[1:], cwd=runner.work, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    p.stdin.write(("\n".join(lines) + "\n").encode("latin-1"))
    p.stdin.flush()
    # Each line is echoed ("> LINE") as it runs; the last one has run once
    # its output has come and nothing more follows for a moment.
    seen, deadline, quiet = b"", time.monotonic() + 60, None
    while time.monotonic() < deadline:
        ready, _, _ = select.select([p.stdout], [], [], 0.2)
        if ready:
            piece = os.read(p.stdout.fileno(), 65536)
            if not piece:
                break
            seen += piece
            quiet = None
        elif ("\n" + seen.decode("latin-1")).count("\n> ") >= len(lines):
            if quiet is not None and time.monotonic() - quiet > 0.3:
                break
            quiet = quiet or time.monotonic()
    p.send_signal(sig)
    _, err = p.communicate(timeout=60)
    code = 128 - p.returncode if p.returncode < 0 else p.returncode
    problems = []
    want = "\n".join(expected) + "\n"
    if err.decode("latin-1") != want:
        problems.append("standard error:\n%s--- the block says:\n%s" % (err.decode("latin-1"), want))
    if k + 1 < len(body) and body[k + 1].strip() != str(code):
        problems.append("exit code %d, the block says %s" % (code, body[k + 1]))
    return "\n".join(problems) or None


def check_json(runner, body):
    drawing = os.path.join(runner.work, "example.json")
    with open(drawing, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(body) + "\n")
    empty = os.path.join(runner.work, "empty.orvel")
    open(empty, "w").close()
    code, out, err = runner.run(["example.json", "empty.orvel"])
    return None if code == 0 else "the drawing does not load: %s%s" % (out, err)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--emulator", nargs="*", default=[])
    parser.add_argument("--root", required=True)
    parser.add_argument("docs", nargs="+")
    a = parser.parse_args()
    checks = {"orvel": check_orvel, "session": check_session, "json": check_json,
              "signal": check_signal}
    failures, ran = 0, 0
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(os.path.join(a.root, "examples"), os.path.join(work, "examples"))
        runner = Runner(os.path.abspath(a.tool), [e for e in a.emulator if e], work)
        for doc in a.docs:
            strict = os.path.basename(doc) == "scripts.md"
            for tag, start, body in blocks(os.path.join(a.root, doc)):
                where = "%s:%d" % (doc, start)
                if tag in checks:
                    problem = checks[tag](runner, body)
                    ran += 1
                elif tag == "text" or not strict:
                    continue
                else:
                    problem = "a block tagged %r: tag it orvel, session, json, signal or text" % tag
                if problem:
                    failures += 1
                    print("%s: the example fails: %s" % (where, problem))
    print("docs examples: %d run, %d failed" % (ran, failures))
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
