#!/usr/bin/env python3
"""A seeded, bounded mutation fuzzer for orvel-host's readers: drawing
files, scripts and diff's recordings. Inputs are the examples and the test
fixtures, mutated
byte by byte and token by token (a token swapped for another of the corpus or
for a hostile one, deleted, repeated thousands of times, two files spliced).
Every input runs the real tool, meant to be the sanitizer build, and a run
fails the fuzzer when it

  - crashes, hangs (past --timeout), or exits other than 0..3;
  - prints a sanitizer report;
  - exits 2 for a bad drawing or script yet writes its output, or leaves a
    temporary file, or gives a message without its place (file:line:column
    for a drawing, a script and a recording; a recording may also be refused
    whole, for its seed, runs or drawing, or as no recording but a module
    that cannot be loaded);
  - accepts a drawing whose written file does not read back to itself.

A failing input is kept in WORK/findings; make it a fixture of the bad-input
tables in tests/scripts/CMakeLists.txt. The same seed gives the same inputs
in the same order; how many run depends on the time budget.

usage: fuzz_tool.py --tool T --plugin P --work DIR [--seconds S] [--seed N]
                    [--jobs J] SEED_FILE...
ORVEL_FUZZ_SECONDS overrides --seconds (for longer runs by hand).
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import time

HOSTILE_TOKENS = [
    b"1e309", b"-1e309", b"1e-400", b"-0", b"0.0", b"4294967296", b"-32769", b"65536",
    b"18446744073709551616", b"1" * 400, b"9" * 20000, b"1.5e38", b"3.4028236e38",
    b'"nan:0x7fc00001"', b'"nan:0xzz"', b'"inf"', b'"-nan"', b'"1.0"', b'""',
    b'"\\u0000"', b'"\\ud800"', b'"\\u00e9"', b'"\\u0100"', b'"\xc3"', b'"\xff"', b'"\xef\xbb\xbf"',
    b"null", b"true", b"false", b"[", b"]", b"{", b"}", b",", b":", b"\x00", b"\xef\xbb\xbf",
    b'"format"', b'"entities"', b'"selection"', b'"id"', b'"variables"', b'"layers"',
]
SCRIPT_TOKENS = [
    b"save", b"undo", b"show", b"expect", b"clock", b"host", b"about", b'"x"', b"#", b"\\",
    b'"\\x00"', b'"\\xzz"', b'"', b"99999999999999999999", b"-1", b"1e309", b"nan", b"inf",
    b"C2LW", b"FS2FS", b"FIXLAYER", b"entity", b"=", b"\t", b"\r", b"\x00",
]
JSON_TOKEN = re.compile(rb'"(?:[^"\\]|\\.)*"|-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?|true|false|null|[\[\]{}:,]|\s+')
SCRIPT_TOKEN = re.compile(rb'"(?:[^"\\\n]|\\.)*"|[^\s"]+|\s+')
DRAWING_PLACE = re.compile(rb"^in\.json:\d+:\d+: \S")
SCRIPT_PLACE = re.compile(rb"^in\.orvel:\d+:\d+: \S")
RECORDING_PLACE = re.compile(
    rb"^orvel-host: diff: (in\.effects:\d+:\d+: \S|in\.effects was recorded (with seed|on another)"
    rb"|cannot load the module in\.effects: )")
SANITIZER = re.compile(rb"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:")


def tokens(data, pattern):
    return pattern.findall(data) or [data]


def mutate(rng, data, corpus, is_script):
    pattern = SCRIPT_TOKEN if is_script else JSON_TOKEN
    extra = SCRIPT_TOKENS if is_script else HOSTILE_TOKENS
    for _ in range(rng.randint(1, 4)):
        op = rng.randrange(9)
        if op <= 3:  # token operations
            toks = tokens(data, pattern)
            i = rng.randrange(len(toks))
            if op == 0:
                pool = tokens(rng.choice(corpus), pattern)
                toks[i] = rng.choice(pool) if rng.random() < 0.5 else rng.choice(extra)
            elif op == 1:
                del toks[i]
            elif op == 2:
                count = rng.choice([2, 3, 10, 100, 5000, 60000]) if not is_script else rng.choice([2, 50])
                toks[i] = toks[i] * count
            else:
                toks.insert(i, rng.choice(extra))
            data = b"".join(toks)
        elif op == 4 and data:  # a bit flipped
            i = rng.randrange(len(data))
            data = data[:i] + bytes([data[i] ^ (1 << rng.randrange(8))]) + data[i + 1:]
        elif op == 5:  # a byte set or inserted
            i = rng.randrange(len(data) + 1)
            data = data[:i] + bytes([rng.randrange(256)]) + data[i + (rng.random() < 0.5):]
        elif op == 6 and data:  # a range deleted
            i = rng.randrange(len(data))
            data = data[:i] + data[i + rng.randint(1, 64):]
        elif op == 7 and data:  # a range repeated
            i = rng.randrange(len(data))
            piece = data[i:i + rng.randint(1, 32)]
            data = data[:i] + piece * rng.randint(2, 8) + data[i:]
        else:  # spliced with another file of the corpus
            other = rng.choice(corpus)
            data = data[:rng.randrange(len(data) + 1)] + other[rng.randrange(len(other) + 1):]
    return data


def safe_script(data):
    """No save line of a mutated script may write outside the worker's folder."""
    for line in data.split(b"\n"):
        words = line.strip().split(None, 1)
        if words and words[0] == b"save" and (len(words) < 2 or re.search(rb"[/\\]|\.\.", words[1])):
            return False
    return True


class Fuzzer:
    def __init__(self, args):
        self.args = args
        self.env = dict(os.environ, ORVEL_PLUGIN=args.plugin,
                        ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:exitcode=97",
                        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=98")
        self.findings = os.path.join(args.work, "findings")
        self.failures = 0
        self.codes = {}  # exit code -> runs

    def run(self, folder, argv):
        try:
            p = subprocess.run([self.args.tool] + argv, cwd=folder, env=self.env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, timeout=self.args.timeout)
            return p.returncode, p.stderr
        except subprocess.TimeoutExpired:
            return None, b""

    def check(self, folder, kind, data, empty_script, small_drawing):
        """Runs one input in `folder`; returns a fault, or None."""
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        if kind == "drawing":
            with open(os.path.join(folder, "in.json"), "wb") as f:
                f.write(data)
            argv = ["in.json", empty_script, "--out", "out.json"]
            place = DRAWING_PLACE
        elif kind == "recording":
            with open(os.path.join(folder, "in.effects"), "wb") as f:
                f.write(data)
            argv = ["diff", "in.effects", self.args.plugin]
            place = RECORDING_PLACE
        else:
            with open(os.path.join(folder, "in.orvel"), "wb") as f:
                f.write(data)
            argv = [small_drawing, "in.orvel", "--out", "out.json"]
            place = SCRIPT_PLACE
        code, err = self.run(folder, argv)
        self.codes[code] = self.codes.get(code, 0) + 1
        if code is None:
            return "hang"
        if SANITIZER.search(err):
            return "sanitizer report: " + err.decode(errors="replace")[:2000]
        if code < 0 or code > 3:
            return "exit code %d: %s" % (code, err.decode(errors="replace")[:500])
        left = sorted(set(os.listdir(folder)) - {"in.json", "in.orvel", "in.effects", "out.json"})
        written = os.path.exists(os.path.join(folder, "out.json"))
        if code != 0 and written:
            return "exit %d, yet out.json was written" % code
        if code == 2:
            if left:
                return "exit 2 left files: %s" % left
            if not place.match(err):
                return "exit 2 with a message without its place: %r" % err[:300]
        if code == 0 and kind == "drawing":
            # What the tool accepts and writes reads back and writes again as it is.
            shutil.copy(os.path.join(folder, "out.json"), os.path.join(folder, "in.json"))
            code2, err2 = self.run(folder, ["in.json", empty_script, "--out", "again.json"])
            if code2 != 0:
                return "the written drawing is refused: %r" % err2[:300]
            with open(os.path.join(folder, "out.json"), "rb") as a, \
                    open(os.path.join(folder, "again.json"), "rb") as b:
                if a.read() != b.read():
                    return "the written drawing does not write again byte for byte"
        return None

    def keep(self, n, kind, data, fault):
        os.makedirs(self.findings, exist_ok=True)
        extension = {"drawing": "json", "script": "orvel", "recording": "effects"}[kind]
        path = os.path.join(self.findings, "%s-%d.%s" % (kind, n, extension))
        with open(path, "wb") as f:
            f.write(data)
        self.failures += 1
        if self.failures <= 20:
            print("FAULT in input %d (%s, kept as %s): %s" % (n, kind, path, fault), flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--plugin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--seconds", type=float, default=40)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("seeds", nargs="+")
    args = ap.parse_args()
    if os.environ.get("ORVEL_FUZZ_SECONDS"):
        args.seconds = float(os.environ["ORVEL_FUZZ_SECONDS"])
    args.tool = os.path.abspath(args.tool)
    args.plugin = os.path.abspath(args.plugin)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    drawings = [open(p, "rb").read() for p in args.seeds if p.endswith(".json")]
    scripts = [open(p, "rb").read() for p in args.seeds if p.endswith(".orvel")]
    recordings = [open(p, "rb").read() for p in args.seeds if p.endswith(".effects")]
    small = os.path.abspath(next(p for p in args.seeds if p.endswith("small.json")))
    empty = os.path.join(args.work, "empty.orvel")
    with open(empty, "w") as f:
        f.write("# nothing\n")

    fuzzer = Fuzzer(args)
    rng = random.Random(args.seed)

    def inputs():
        n = 0
        while True:
            n += 1
            pick = rng.random()
            if pick < 0.15 and recordings:
                yield n, "recording", mutate(rng, rng.choice(recordings), recordings, False)
            elif pick < 0.7 or not scripts:
                yield n, "drawing", mutate(rng, rng.choice(drawings), drawings, False)
            else:
                data = mutate(rng, rng.choice(scripts), scripts, True)
                if safe_script(data):
                    yield n, "script", data

    folders = []
    for j in range(args.jobs):
        folders.append(os.path.join(args.work, "job%d" % j))
        os.makedirs(folders[-1])
    deadline = time.monotonic() + args.seconds
    runs = {"drawing": 0, "script": 0, "recording": 0}
    source = inputs()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        pending = {}
        free = list(folders)
        while True:
            while free and time.monotonic() < deadline:
                n, kind, data = next(source)
                folder = free.pop()
                pending[pool.submit(fuzzer.check, folder, kind, data, empty, small)] = (n, kind, data, folder)
            if not pending:
                break
            done, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                n, kind, data, folder = pending.pop(future)
                free.append(folder)
                runs[kind] += 1
                fault = future.result()
                if fault:
                    fuzzer.keep(n, kind, data, fault)
    print("fuzz: seed %d, %d drawings, %d scripts and %d recordings in %.0f s, %d faults; exit codes %s"
          % (args.seed, runs["drawing"], runs["script"], runs["recording"], args.seconds, fuzzer.failures,
             ", ".join("%s: %d" % (c, n) for c, n in sorted(fuzzer.codes.items(), key=str))))
    return 1 if fuzzer.failures else 0


if __name__ == "__main__":
    sys.exit(main())
