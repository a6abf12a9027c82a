#!/usr/bin/env python3
"""A session of orvel-host at a terminal, driven through a pseudo-terminal:
the tool prompts for each line, asks for an answer the line left out with
the request's own prompt, reports a bad line and goes on, and at Ctrl-D
writes its output.

  terminal_session.py TOOL PLUGIN DRAWING WORK
"""
import os
import pty
import select
import subprocess
import sys
import time

tool, plugin, drawing, work = sys.argv[1:5]
os.makedirs(work, exist_ok=True)
out = os.path.join(work, "session.json")
if os.path.exists(out):
    os.remove(out)

master, slave = pty.openpty()
env = dict(os.environ, ORVEL_PLUGIN=plugin)
proc = subprocess.Popen([tool, "--out", out, drawing], stdin=slave, stdout=slave, stderr=slave,
                        env=env, close_fds=True)
os.close(slave)
seen = b""


def expect(text, timeout=10.0):
    """Reads the terminal until `text` has appeared after what was matched before."""
    global seen
    end = time.monotonic() + timeout
    while text.encode() not in seen:
        left = end - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            fail("timed out waiting for %r" % text)
        try:
            chunk = os.read(master, 4096)
        except OSError:
            fail("the terminal closed while waiting for %r" % text)
        seen += chunk
    seen = seen[seen.index(text.encode()) + len(text):]


def send(text):
    os.write(master, text.encode())


def fail(why):
    print("FAIL:", why)
    print("the terminal showed, after the last match:", seen.decode(errors="replace"))
    proc.kill()
    sys.exit(1)


expect("orvel> ")
# One answer short: the host's own prompt asks for the line style.
send("C2LS 7\n")
expect("New line style [dialog]: ")
send("2\n")
expect("entities: 1 changed (lineStyle 1)")
expect("orvel> ")
# A bad line is reported with its place; the session goes on.
send("bogus\n")
expect("<stdin>:2:1: unknown word \"bogus\"")
expect("orvel> ")
send("C2LW 7 wide\n")
expect("<stdin>:3:8: \"wide\" is no answer")
expect("orvel> ")
send("expect count 2 color=7,lineStyle=2\n")
expect("orvel> ")
# Ctrl-D ends the session and writes the output.
send("\x04")
expect("expects: 1 passed, 0 failed")
code = proc.wait(timeout=10)
os.close(master)
if code != 0:
    fail("exit code %d, expected 0" % code)
if not os.path.exists(out):
    fail("the session's output was not written")
with open(out) as f:
    written = f.read()
if written.count('"lineStyle": 2') != 2:
    fail("the output does not hold the session's change")
print("the terminal session prompted, went on after bad lines and wrote its output")
