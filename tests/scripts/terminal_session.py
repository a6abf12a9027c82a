#!/usr/bin/env python3
"""Sessions of orvel-host at a terminal, driven through a pseudo-terminal
(the tool's real terminal path: line editing, Ctrl-C as a key, history):

  terminal_session.py TOOL PLUGIN DRAWING WORK SCENARIO MODULES

SCENARIO is one of the functions below; each starts its own sessions in
WORK, with the history kept in WORK's state folder. MODULES is the folder
of the misbehaving modules.
"""
import json
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import termios
import time

tool, plugin, drawing, work, scenario, modules = sys.argv[1:7]
work = os.path.join(work, scenario)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
CTRL_C, CTRL_D, CTRL_P, TAB, ESC = "\x03", "\x04", "\x10", "\t", "\x1b"
UP, LEFT = "\x1b[A", "\x1b[D"


class Session:
    def __init__(self, *args):
        self.master, slave = pty.openpty()
        # The modes the session finds, read before it starts: the tool may
        # change them as soon as it runs.
        self.modes = termios.tcgetattr(slave)
        env = dict(os.environ, ORVEL_PLUGIN=plugin, TERM="dumb",
                   XDG_STATE_HOME=os.path.join(work, "state"), HOME=work)
        self.proc = subprocess.Popen([tool] + list(args), stdin=slave, stdout=slave,
                                     stderr=slave, env=env, close_fds=True, cwd=work,
                                     start_new_session=True)
        self.slave = slave  # kept, to read the terminal's modes at the end
        self.seen = b""

    def expect(self, text, timeout=20.0):
        """Reads the terminal until `text` has appeared after what was matched before."""
        end = time.monotonic() + timeout
        while text.encode() not in self.seen:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                self.fail("timed out waiting for %r" % text)
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                self.fail("the terminal closed while waiting for %r" % text)
            self.seen += chunk
        before = self.seen[:self.seen.index(text.encode())]
        self.seen = self.seen[self.seen.index(text.encode()) + len(text):]
        return before.decode(errors="replace")

    def send(self, text):
        os.write(self.master, text.encode())

    def line(self, text, then="orvel> "):
        """Types a line and waits for what follows it (the next prompt)."""
        self.send(text + "\n")
        return self.expect(then)

    def end(self, code):
        got = self.proc.wait(timeout=20)
        # What is left to read; the terminal stays open (its modes are read
        # below), so no end of input comes.
        while select.select([self.master], [], [], 0.2)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            self.seen += chunk
        self.modes_after = termios.tcgetattr(self.slave)
        os.close(self.slave)
        os.close(self.master)
        if got != code:
            self.fail("exit code %d, expected %d" % (got, code))

    def fail(self, why):
        print("FAIL:", why)
        print("the terminal showed, after the last match:", self.seen.decode(errors="replace"))
        self.proc.kill()
        sys.exit(1)


def check(ok, why):
    if not ok:
        print("FAIL:", why)
        sys.exit(1)


def entities(path):
    with open(path) as f:
        return json.load(f)["entities"]


def asked_at_its_prompt():
    """Each request asked when the command makes it, answers of the line taken first."""
    s = Session(drawing)
    s.expect("orvel> ")
    s.line("C2LS 7", then="New line style [dialog]: ")
    s.line("2", then="entities: 1 changed (lineStyle 1)")
    # Bare, with a value shown: Enter takes it; the selection then asked.
    s.line("STRFACT", then="Stretch factor [1]:")
    s.line("", then="[selection] ")
    s.line("select all", then="orvel> ")
    # GCOL asks its variable, then its colour dialog.
    s.line("GCOL", then="Variable:")
    s.line('"C"', then="GetColorNr (color N [curColor=N] or cancel): ")
    s.line("color 5", then='variable "C": unset -> "5"')
    s.expect("orvel> ")
    s.line('expect var C "5"')
    s.send(CTRL_D)
    s.expect("Ctrl-D again to quit: ")
    s.send(CTRL_D)
    s.expect("expects: 1 passed, 0 failed")
    s.end(0)


def wrong_answer_asked_again():
    s = Session(drawing)
    s.expect("orvel> ")
    s.line("C2LW", then="Color [dialog]: ")
    shown = s.line("2.5", then="Color [dialog]: ")
    check("asked again" in shown, "no word on the refused answer: %r" % shown)
    s.line("7", then="New line width: ")
    shown = s.line('"wide"', then="New line width: ")
    check("it asks for a real number" in shown, "no reason for the text answer: %r" % shown)
    s.line("0.75", then="entities: 2 changed (lineWidth 2)")
    # A line answer that does not suit is asked for again at its prompt.
    s.expect("orvel> ")
    s.line("C2LS 7 1.5", then="New line style [dialog]: ")
    s.line("3", then="entities: 2 changed (lineStyle 2)")
    s.expect("orvel> ")
    s.line("expect count 2 color=7,lineWidth=0.75,lineStyle=3")
    s.send(CTRL_D)
    s.expect("Ctrl-D again to quit: ")
    s.send(CTRL_D)
    s.expect("expects: 1 passed, 0 failed")
    s.end(0)


def ctrl_c_cancels_the_request():
    """Ctrl-C at a request ends the command through its cancel path; the
    session and its earlier edits stay, and Ctrl-D writes --out."""
    out = os.path.join(work, "out.json")
    s = Session("--out", out, drawing)
    s.expect("orvel> ")
    s.line("C2LW 7 0.75", then="entities: 2 changed")
    s.expect("orvel> ")
    s.line("C2LS 7", then="New line style [dialog]: ")
    s.send(CTRL_C)
    s.expect("no change")
    s.expect("orvel> ")
    # Ctrl-C on a line being typed drops it; the session goes on.
    s.send("DELNOTES")
    s.send(CTRL_C)
    s.expect("orvel> ")
    s.line("expect count 2 color=7,lineWidth=0.75")
    s.send(CTRL_D)
    s.expect("expects: 1 passed, 0 failed")
    s.expect("wrote %s (" % out)
    s.end(0)
    widths = [e.get("lineWidth") for e in entities(out) if e.get("color") == 7]
    check(widths == [0.75, 0.75], "the earlier edit is not in the output: %r" % widths)
    check([e.get("lineStyle") for e in entities(out) if e.get("color") == 7] == [0, 2],
          "the cancelled command changed the drawing")


def bad_line_changes_nothing():
    """A line with one answer too many is refused once it has run, and the
    host is put back: the file written at the end is the drawing read."""
    out = os.path.join(work, "out.json")
    s = Session("--out", out, drawing)
    s.expect("orvel> ")
    for line, refused in (('ADDLAYER "A" "B"', "ADDLAYER takes 1 answer, the line gives 2"),
                          ("FS2FS 4 9 3", "FS2FS takes 2 answers, the line gives 3"),
                          ('GVD "Q" 2 1.5 9', "GVD takes 3 answers, the line gives 4"),
                          ("DELNOTES 1", "DELNOTES takes 0 answers, the line gives 1")):
        shown = s.line(line)
        check(refused + ": nothing changed" in shown, "%s not refused: %r" % (line, shown))
    s.line("expect undo 0")
    s.send(CTRL_D)
    s.expect("expects: 1 passed, 0 failed")
    s.expect("wrote %s (" % out)
    s.end(0)
    with open(drawing) as f:
        read = json.load(f)
    with open(out) as f:
        written = json.load(f)
    for part in ("entities", "layers", "header", "variables", "selection", "nextLayerNr"):
        check(written.get(part) == read.get(part), "the session changed the drawing's %s" % part)
    # A run that broke a host rule is reported as such, answers left over or
    # not: the drawing stays as the module left it.
    s = Session("--plugin", os.path.join(modules, "two_requests.so"), drawing)
    s.expect("orvel> ")
    shown = s.line("BREAK 5 6 7")
    check("host rule broken in BREAK: OneExitCall" in shown and "nothing changed" not in shown,
          "the broken rule was not reported: %r" % shown)
    s.send(CTRL_D)
    s.expect("expects: 0 passed, 0 failed")
    s.end(3)


def escape_cancels_a_request():
    """A lone Esc at a request cancels it as Ctrl-C does; an arrow key, which
    begins with Esc, still moves the cursor there, and recalls history at the
    command line."""
    s = Session(drawing)
    s.expect("orvel> ")
    s.line("C2LS 7", then="New line style [dialog]: ")
    s.send(ESC)
    s.expect("(cancelled)")
    s.expect("no change")
    s.expect("orvel> ")
    s.line("C2LW 7", then="New line width: ")
    s.send("0.5" + LEFT + LEFT + "7\n")  # 07.5
    s.expect("entities: 2 changed (lineWidth 2)")
    s.expect("orvel> ")
    s.line("expect count 2 color=7,lineWidth=7.5", then="orvel> ")
    s.line(UP, then="orvel> ")  # the expect again
    s.send(CTRL_D)
    s.expect("Ctrl-D again to quit: ")
    s.send(CTRL_D)
    s.expect("expects: 2 passed, 0 failed")
    s.end(0)


def typed_letters_as_utf8():
    """A name typed at the terminal is read as UTF-8, as in a script: the
    drawing written holds it as the drawing read would."""
    out = os.path.join(work, "out.json")
    s = Session("--out", out, drawing)
    s.expect("orvel> ")
    s.line('ADDLAYER "G\u00c4RTEN"', then="layer added")
    s.expect("orvel> ")
    s.line('expect layer "G\u00c4RTEN" number=301')
    s.send(CTRL_D)
    s.expect("expects: 1 passed, 0 failed")
    s.expect("wrote %s (" % out)
    s.end(0)
    with open(out, encoding="utf-8") as f:
        names = [l["name"] for l in json.load(f)["layers"]]
    check("G\u00c4RTEN" in names, "the typed name is not in the drawing: %r" % names)


def failed_expect_goes_on():
    out = os.path.join(work, "out.json")
    s = Session("--out", out, drawing)
    s.expect("orvel> ")
    shown = s.line("expect count 99 all")
    check("expect failed" in shown, "the failed expect was not reported: %r" % shown)
    s.line("C2LW 7 0.75", then="entities: 2 changed")
    s.expect("orvel> ")
    s.send(CTRL_D)
    s.expect("expects: 0 passed, 1 failed")
    s.expect("wrote %s (" % out)
    s.end(1)


def ctrl_d_without_out():
    """Changes not saved are pointed out once; a file typed there is written,
    as a save line is."""
    s = Session(drawing)
    s.expect("orvel> ")
    s.line("C2LW 7 0.75", then="orvel> ")
    s.line('save "first.json"', then="wrote first.json (")
    s.expect("orvel> ")
    # Saved: nothing to ask.
    s.line("C2LS 7 3")
    s.send(CTRL_D)
    s.expect("the drawing has changes that were not saved")
    s.expect("Ctrl-D again to quit: ")
    s.line("second.json", then="wrote second.json (")
    s.end(0)
    check([e.get("lineStyle") for e in entities(os.path.join(work, "second.json"))
           if e.get("color") == 7] == [3, 3], "the file typed at the end lacks the change")
    check([e.get("lineStyle") for e in entities(os.path.join(work, "first.json"))
           if e.get("color") == 7] == [0, 2], "the save line's file holds a later change")
    # Nothing changed: Ctrl-D ends at once; Ctrl-C twice does too.
    s = Session(drawing)
    s.expect("orvel> ")
    s.send(CTRL_D)
    s.expect("expects: 0 passed, 0 failed")
    s.end(0)
    check("not saved" not in s.seen.decode(errors="replace"), "asked to save an unchanged drawing")
    s = Session(drawing)
    s.expect("orvel> ")
    s.send(CTRL_C)
    s.expect("Ctrl-C again")
    s.send(CTRL_C)
    s.expect("expects: 0 passed, 0 failed")
    s.end(0)


def history_between_sessions():
    s = Session(drawing)
    s.expect("orvel> ")
    s.line("C2LW 7 0.75")
    s.send(CTRL_D)
    s.expect("Ctrl-D again to quit: ")
    s.send(CTRL_D)
    s.end(0)
    check(os.path.exists(os.path.join(work, "state", "orvel", "history")), "no history file")
    s = Session(drawing)
    s.expect("orvel> ")
    s.send(CTRL_P + "\n")  # the line before, from the last session
    s.expect("entities: 2 changed (lineWidth 2)")
    s.expect("orvel> ")
    s.send(CTRL_D)
    s.expect("Ctrl-D again to quit: ")
    s.send(CTRL_D)
    s.end(0)


def tab_completes():
    s = Session(drawing)
    s.expect("orvel> ")
    s.send("ADDL" + TAB)
    s.expect("ADDLAYER ")
    s.send("\n")
    s.expect("Layer name: ")
    s.line('"ROOF"')
    # Two commands begin C2L: a second Tab lists them.
    s.send("C2L" + TAB + TAB)
    s.expect("C2LS")
    s.expect("C2LW")
    s.send(CTRL_C)
    s.expect("^C")
    s.expect("orvel> ")
    # A text request offers the layer names.
    s.line("ADDLAYER", then="Layer name: ")
    s.send('"WA' + TAB)
    s.expect('"WALLS" ')
    s.send(CTRL_C)
    s.expect("(cancelled)")
    s.expect("orvel> ")
    s.send(CTRL_D)
    s.expect("Ctrl-D again to quit: ")
    s.send(CTRL_D)
    s.end(0)


def help_lists_and_suggests():
    s = Session(drawing)
    s.expect("orvel> ")
    shown = s.line("help")
    check("ADDLAYER" in shown and "Add a new (empty) layer" in shown,
          "help lacks a command's about line: %r" % shown)
    check("words of the tool: about undo show save clock host expect help" in shown,
          "help lacks the tool's words: %r" % shown)
    s.line("ADDLAYER \"ROOF\"")
    shown = s.line("help ADDLAYER")
    check('"Layer name: ": a "text"' in shown, "help NAME lacks the question: %r" % shown)
    shown = s.line("c2lw 7 0.75")
    check("did you mean C2LW?" in shown and "not run" in shown, "no suggestion: %r" % shown)
    shown = s.line("C2WL")
    check("did you mean C2LW?" in shown, "no suggestion for a swap: %r" % shown)
    s.line("expect count 0 lineWidth=0.75")
    s.send(CTRL_D)
    s.expect("Ctrl-D again to quit: ")
    s.send(CTRL_D)
    s.expect("expects: 1 passed, 0 failed")
    s.end(0)


def stopped_from_outside():
    """SIGTERM ends a session as it ends a run, and the terminal's modes are
    set back as the session found them; a file saved before is named as
    written, the --out file as not."""
    s = Session("--out", "plan.json", drawing)
    s.expect("orvel> ")
    s.line("C2LW 7 0.75")
    s.line('save "first.json"', then="wrote first.json (")
    s.expect("orvel> ")
    s.proc.send_signal(signal.SIGTERM)
    s.expect("terminated (SIGTERM): stopped after writing: first.json; not written: plan.json")
    s.end(-signal.SIGTERM)
    check(os.path.exists(os.path.join(work, "first.json")), "the saved file is gone")
    check(not os.path.exists(os.path.join(work, "plan.json")), "the --out file was written")
    check(s.modes_after == s.modes, "the terminal was left in other modes")



def progress_at_a_terminal():
    """A load or save that has run past --progress-after shows how far it is
    on one line of standard error, cleared at its end; never past the
    terminal, and not for a load shorter than the default second."""
    big = os.path.join(work, "big.json")  # several of the reader's pieces
    subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                 "..", "..", "bench", "tool", "make_drawing.py"),
                    "5000", big], check=True)
    s = Session("--progress-after", "0", "--out", "plan.json", big)
    s.expect("\rorvel-host: reading " + big + ": ")
    s.expect("100%")
    cleared = s.expect("orvel> ")
    check(cleared.startswith("\r" + " " * len("orvel-host: reading " + big + ": 100%") + "\r"),
          "the reading line was not cleared: %r" % cleared)
    s.line("C2LW 7 3")
    s.line('save "saved.json"', then="\rorvel-host: writing saved.json: 0%")
    s.expect("wrote saved.json (5000 entities)")
    s.expect("orvel> ")
    s.send(CTRL_D)
    s.expect("\rorvel-host: writing plan.json: ")
    s.expect("wrote plan.json (5000 entities)")
    s.end(0)
    check(len(entities(os.path.join(work, "plan.json"))) == 5000, "plan.json lacks entities")
    # Quick, under the default second: nothing shown.
    s = Session("--out", "plan.json", big)
    shown = s.expect("orvel> ")
    s.send(CTRL_D)
    shown += s.expect("wrote plan.json (")
    s.end(0)
    check("%" not in shown, "a quick load or save showed progress: %r" % shown)
    # Standard error not a terminal: never, whatever the threshold.
    with open(os.path.join(work, "empty.orvel"), "w"):
        pass
    done = subprocess.run([tool, "--progress-after", "0", "--out", "copy.json", big,
                           os.path.join(work, "empty.orvel")],
                          env=dict(os.environ, ORVEL_PLUGIN=plugin), cwd=work,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=20)
    check(done.returncode == 0 and b"%" not in done.stderr,
          "progress shown off a terminal: %r" % done.stderr)


globals()[scenario]()
print("ok:", scenario)
