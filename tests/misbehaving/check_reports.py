"""What check leaves for a module writer, read as a CI system or a writer
reads it: the JUnit file through a standard XML parser, a failing test case
for each rule the text report says broke; and the replay pairs that
--replay-dir writes, each run by the tool as written, in a folder (and its
parent) made only once there is a replay to write.

  check_reports.py junit  TOOL WORK MODULE [EMULATOR...]
  check_reports.py junit-faults TOOL WORK MODULE_DIR SUFFIX [EMULATOR...]
  check_reports.py replay TOOL WORK MODULE ENTITIES,LAYERS,RUNS,ANSWERS [--timeout S] [EMULATOR...]

Under Windows (an EMULATOR given) each replay's line is run as printed by
cmd.exe, from a batch file, with the tool's folder on the PATH.
"""
import os
import shutil
import json
import re
import shlex
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

UNIT_LINE = re.compile(r"^(\S.*?): (\d+) runs?, (?:no rule broken|(\d+) rules? broken: (.*?))(?:; noted: .*)?$")
SUMMARY = re.compile(r"^orvel-host check: (\d+) commands?, (\d+) runs?, (\d+) rules? broken: exit (\d+), ")


def fail(what):
    print("FAILED: " + what)
    sys.exit(1)


def run(emulator, tool, args):
    done = subprocess.run(emulator + [tool] + args, capture_output=True, text=True, errors="replace")
    print(done.stdout + done.stderr)
    return done.returncode, done.stdout, done.stderr


def report_units(text):
    """Each unit's line of the text report: {name: set of rules broken}."""
    units = {}
    for line in text.splitlines():
        m = UNIT_LINE.match(line)
        if m:
            rules = set(re.findall(r"(\w+) \(\d+ runs?\)", m.group(4) or ""))
            units[m.group(1)] = rules
    return units


def check_junit(tool, work, module, emulator):
    junit = os.path.join(work, "check.junit.xml")
    if os.path.exists(junit):
        os.remove(junit)
    code, out, _ = run(emulator, tool, ["check", "--seed", "3", "--runs", "2", "--plugin", module, "--junit", junit])
    if code != 3:
        fail("exit code %d, expected 3" % code)
    units = report_units(out)
    if "load and unload" not in units or not any(units.values()):
        fail("the report names no unit or no broken rule")
    root = ElementTree.parse(junit).getroot()
    suites = root.findall("testsuite")
    if len(suites) != 1 or suites[0].get("name") != module:
        fail("not one test suite named after the module")
    cases = {case.get("name"): case for case in suites[0].iter("testcase")}
    if set(cases) != set(units):
        fail("test cases %s, the report's units %s" % (sorted(cases), sorted(units)))
    broken = 0
    for name, rules in units.items():
        failures = cases[name].findall("failure")
        if {f.get("type") for f in failures} != rules or len(failures) != len(rules):
            fail("%s: failures %s, the report's rules %s" % (name, [f.get("type") for f in failures], rules))
        for f in failures:
            if "seed 3" not in f.text or "replay: " not in f.text or f.get("type") not in f.get("message"):
                fail("%s: a failure without its message, seed or replay: %s" % (name, f.text))
        broken += len(rules)
    if int(suites[0].get("failures")) != sum(1 for r in units.values() if r):
        fail("the suite's failure count")
    summary = [SUMMARY.match(line) for line in out.splitlines() if SUMMARY.match(line)]
    if len(summary) != 1 or int(summary[0].group(3)) != broken or summary[0].group(4) != "3":
        fail("the summary line does not sum up the report")


BREAK_LINE = re.compile(r"^(\S.*?), run \d+ of seed \d+: (\w+): (.*)$")


def check_junit_faults(tool, work, modules, suffix, emulator):
    """The JUnit file where a CI system trips: a command named with XML's own
    characters, read back by a real XML parser; each failure's text holding
    the replay's command line and the very script (shrunk) that replays it;
    --junit - giving the XML alone on standard output; a refused module's
    file, one failing load case; a unit's notes in its system-out."""
    name = '"Q\\"<]]>&\'"'  # the command's word, as a script quotes it
    module = os.path.join(modules, "xml_name" + suffix)
    junit = os.path.join(work, "names.junit.xml")
    folder = os.path.join(work, "xml_name replays")
    code, out, _ = run(emulator, tool, ["check", "--seed", "3", "--runs", "2", "--plugin", module,
                                     "--junit", junit, "--replay-dir", folder])
    if code != 3:
        fail("exit code %d, expected 3" % code)
    cases = {c.get("name"): c for c in ElementTree.parse(junit).getroot().iter("testcase")}
    if name not in cases or not cases[name].findall("failure"):
        fail("no failing test case named %r: %s" % (name, sorted(cases)))
    for f in cases[name].findall("failure"):
        replay = re.search(r"^replay: (.*)$", f.text, re.M)
        if not replay or replay.group(1) not in out:
            fail("the failure %s names no replay the report printed" % f.get("type"))
        script = words_of(replay.group(1), bool(emulator))[-1]
        with open(script) as s:
            lines = [l for l in s.read().splitlines() if l and not l.startswith("#")]
        body = [l.strip() for l in f.text.splitlines()]
        if not lines or any(l not in body for l in lines):
            fail("the failure %s lacks its replay's script %s" % (f.get("type"), lines))
    # --junit -: standard output is the XML and nothing else.
    done = subprocess.run(emulator + [tool, "check", "--seed", "3", "--runs", "2", "--plugin", module,
                                      "--junit", "-"], capture_output=True, text=True, errors="replace")
    root = ElementTree.fromstring(done.stdout)
    if done.returncode != 3 or root.tag != "testsuites" or "orvel-host check: " not in done.stderr:
        fail("--junit -: exit %d, the XML not alone on standard output" % done.returncode)
    # A refused module: its own failing load case.
    refused = os.path.join(work, "refused.junit.xml")
    code, _, _ = run(emulator, tool, ["check", "--plugin", os.path.join(modules, "imports_unknown_operation" + suffix),
                                      "--junit", refused])
    failures = [f for c in ElementTree.parse(refused).getroot().iter("testcase") for f in c.findall("failure")]
    if code != 3 or len(failures) != 1 or "does not provide" not in failures[0].text:
        fail("a refused module: exit %d, failures %s" % (code, [f.get("type") for f in failures]))
    noted = os.path.join(modules, "request_on_heap" + suffix)
    if os.path.exists(noted):
        notes = os.path.join(work, "notes.junit.xml")
        run(emulator, tool, ["check", "--seed", "3", "--runs", "2", "--plugin", noted, "--junit", notes])
        outs = [o.text for o in ElementTree.parse(notes).getroot().iter("system-out")]
        if not any("note, RequestInModule" in o for o in outs):
            fail("the note RequestInModule is not in the JUnit file")


def words_of(line, windows):
    """The words of a printed command line, as its platform's shell splits them."""
    if not windows:
        return shlex.split(line)
    return [w[1:-1] if w.startswith('"') else w for w in re.findall(r'"[^"]*"|\S+', line)]


def run_as_printed(tool, line, emulator):
    """Runs a replay's line exactly as printed: natively through the shell,
    under Windows through cmd.exe from a batch file."""
    if not emulator:
        done = subprocess.run(["/bin/sh", "-c", line], capture_output=True, text=True,
                              errors="replace", env=dict(os.environ, PATH=os.path.dirname(tool) + ":" + os.environ["PATH"]))
    else:
        # A batch file of this test's own: the tests run side by side.
        handle, batch = tempfile.mkstemp(prefix="replay-as-printed-", suffix=".cmd")
        with os.fdopen(handle, "w", newline="") as f:
            f.write("@" + line + "\r\n")
        winepath = subprocess.run(emulator + ["winepath", "-w", os.path.dirname(os.path.abspath(tool))],
                                  capture_output=True, text=True).stdout.strip()
        try:
            done = subprocess.run(emulator + ["cmd", "/c", batch], capture_output=True, text=True,
                                  errors="replace", env=dict(os.environ, WINEPATH=winepath))
        finally:
            os.remove(batch)
    print(done.stdout + done.stderr)
    return done.returncode, done.stdout + done.stderr


def check_replays(tool, work, module, most, timeout, emulator):
    """Every replay the report names, run exactly as the report prints it,
    exits 3 naming its rule (by name and message) again; each holds no more
    entities, layers, runs and answers than `most` allows
    (entities,layers,runs,answers)."""
    most_entities, most_layers, most_runs, most_answers = (int(n) for n in most.split(","))
    folder = os.path.join(work, os.path.basename(module) + " replays", "pairs")  # a path with a blank
    # What an earlier run left (its pairs, the modules' output, a folder of
    # an older layout) goes whole.
    if os.path.lexists(os.path.dirname(folder)):
        shutil.rmtree(os.path.dirname(folder))
    # A check that fails before it writes a replay makes no folder.
    code, _, _ = run(emulator, tool, ["check", "--plugin", module + ".missing", "--replay-dir", folder])
    if code != 2 or os.path.exists(os.path.dirname(folder)):
        fail("a module that cannot be loaded: exit %d (expected 2), the folder %s" %
             (code, "made" if os.path.exists(os.path.dirname(folder)) else "not made"))
    code, out, _ = run(emulator, tool, ["check", "--seed", "5", "--runs", "6", "--plugin", module,
                                     "--replay-dir", folder] + timeout)
    if code != 3:
        fail("exit code %d, expected 3" % code)
    lines = out.splitlines()
    replays = 0
    program = "dfx32.exe " if emulator else "orvel-host "
    for k, line in enumerate(lines):
        m = BREAK_LINE.match(line)
        if not m or k + 1 >= len(lines) or not lines[k + 1].startswith("  replay: "):
            continue
        command_word, rule, message = m.group(1), m.group(2), m.group(3).split(": ")[0]
        printed = lines[k + 1][len("  replay: "):]
        if not printed.startswith(program):
            fail("the replay's line does not name the program %s: %s" % (program, printed))
        words = words_of(printed, bool(emulator))
        drawing_path, script_path = words[-2], words[-1]
        replays += 1
        again, report = run_as_printed(tool, printed, emulator)
        loading = drawing_path == "--empty"  # a break while loading: the replay is the load
        named = set()
        for m_named in re.finditer(r": host rule broken (?:in .*?|while \w+): ([\w, ]+)$", report, re.M):
            named.update(m_named.group(1).split(", "))
        if again != 3 or rule not in named or message not in report:
            fail("the replay %s did not break %s again (exit %d)" % (printed, rule, again))
        if loading:
            continue
        with open(drawing_path) as f:
            drawing = json.load(f)
        with open(script_path) as f:
            script = [l for l in f.read().splitlines() if l and not l.startswith("#")]
        runs = [shlex.split(l) for l in script if l.split()[0] == command_word]
        answers = sum(len(r) - 1 for r in runs)
        got = (len(drawing["entities"]), len(drawing["layers"]), len(runs), answers)
        if any(g > m for g, m in zip(got, (most_entities, most_layers, most_runs, most_answers))):
            fail("%s holds (entities, layers, runs, answers) %s, more than %s" % (script_path, got, most))
    if replays == 0:
        fail("the report names no replay pair")


def main():
    mode, tool, work = sys.argv[1:4]
    if mode == "junit":
        check_junit(tool, work, sys.argv[4], sys.argv[5:])
    elif mode == "junit-faults":
        check_junit_faults(tool, work, sys.argv[4], sys.argv[5], sys.argv[6:])
    elif mode == "replay":
        rest = sys.argv[6:]
        timeout = rest[:2] if rest[:1] == ["--timeout"] else []
        check_replays(tool, work, sys.argv[4], sys.argv[5], timeout, rest[len(timeout):])
    else:
        fail("unknown mode " + mode)
    print("passed")


main()
