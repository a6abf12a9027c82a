#!/usr/bin/env bash
# How orvel-host writes its files (--out and save), case by case, in a
# scratch folder of its own: what must be refused before the script starts,
# what a failed run leaves (nothing), and what a written file keeps (a link
# stays a link, the mode stays the mode). Pipes and links are made here; no
# real device is touched.
#
#   output_cases.sh TOOL PLUGIN DRAWING WORK BREAKING-MODULE NO-UNNAMED-FILES
#                   SIGNAL-IN-RENAME
# (NO-UNNAMED-FILES: a library that, preloaded, takes files without a name
# away, as some file systems do; SIGNAL-IN-RENAME: one that sends the tool
# a signal from inside each rename.)
set -uo pipefail
tool=$1
export ORVEL_PLUGIN=$2
drawing=$3
work=$4
breaking=$5
no_unnamed=$6
signal_in_rename=$7
# Under AddressSanitizer, whose runtime would have to come first.
asan_preloading=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0

# run NAME CODE MESSAGE-REGEX -- ARGS...: runs the tool, checks the exit code
# and that the output matches.
run() {
  local name=$1 code=$2 message=$3
  shift 4
  "$tool" "$@" >out.txt 2>err.txt
  local got=$?
  if [ "$got" != "$code" ]; then
    echo "FAIL $name: exit code $got, expected $code"; cat out.txt err.txt; failures=$((failures + 1))
    return 1
  fi
  if [ -n "$message" ] && ! grep -Eq -- "$message" out.txt err.txt; then
    echo "FAIL $name: no output matches: $message"; cat out.txt err.txt; failures=$((failures + 1))
    return 1
  fi
  return 0
}
check() {  # check NAME CONDITION...: fails the case when the test command fails
  local name=$1
  shift
  if ! "$@"; then echo "FAIL $name: $*"; failures=$((failures + 1)); fi
}
only_files() {  # the folder holds exactly these names (no temporary file left)
  local names
  names=$(ls -A | grep -v -e '^out.txt$' -e '^err.txt$' -e '^script.orvel$' | sort | tr '\n' ' ')
  [ "${names% }" = "$*" ]
}
script() { printf '%s\n' "$@" >script.orvel; }
reset() { find . -mindepth 1 -delete; }

# A pipe is no file to write: refused, and it stays a pipe.
reset; mkfifo pipe; script "# nothing"
run fifo_out 2 'pipe: cannot be written: it is a device, a pipe or a socket' -- "$drawing" script.orvel --out pipe
check fifo_out test -p pipe
# ... nor to read a drawing from, which would wait for a writer.
run fifo_in 2 '^pipe: is a device, a pipe or a socket, not a drawing file$' -- pipe script.orvel
# A folder neither.
reset; mkdir folder; script "# nothing"
run folder_out 2 'folder: cannot be written: it is a folder' -- "$drawing" script.orvel --out folder
run folder_in 2 '^folder: is a folder, not a drawing file$' -- folder script.orvel
run folder_script 2 '^folder: is a folder, not a script file$' -- "$drawing" folder

# A link is followed: the file it points to is replaced, the link kept.
reset; mkdir real; echo old >real/plan.json; ln -s real/plan.json link.json; script "# nothing"
run symlink 0 '' -- "$drawing" script.orvel --out link.json
check symlink test -L link.json
check symlink cmp -s "$drawing" real/plan.json
# A dangling link makes the file it names.
reset; ln -s made.json dangling.json; script "# nothing"
run dangling_link 0 '' -- "$drawing" script.orvel --out dangling.json
check dangling_link test -L dangling.json
check dangling_link cmp -s "$drawing" made.json
# No fixed temporary name: a link planted where one was is never written through.
reset; echo victim >victim.json; ln -s victim.json plan.json.orvel-tmp; script "# nothing"
run planted_link 0 '' -- "$drawing" script.orvel --out plan.json
check planted_link grep -qx victim victim.json
check planted_link cmp -s "$drawing" plan.json

# The mode of a file replaced is kept; a new file gets the umask's.
reset; echo old >plan.json; chmod 604 plan.json; script "# nothing"
run mode_kept 0 '' -- "$drawing" script.orvel --out plan.json
check mode_kept test "$(stat -c %a plan.json)" = 604
reset; script "# nothing"
(umask 027 && "$tool" "$drawing" script.orvel --out new.json >/dev/null 2>&1)
check mode_new test "$(stat -c %a new.json)" = 640

# Every output is checked before the first line runs, and named by its line
# or its option; nothing is written, and the system's reason is given.
reset; script 'save "a.json"' 'save "missing/b.json"'
run save_missing_folder 2 '^script\.orvel:2:6: missing/b\.json: cannot be written: No such file or directory$' -- "$drawing" script.orvel
check save_missing_folder only_files
check save_missing_folder test ! -s out.txt
reset; script 'save "a.json"' 'save ""'
run save_empty_name 2 '^script\.orvel:2:6: "": cannot be written: the file name is empty$' -- "$drawing" script.orvel
check save_empty_name only_files
reset; script "# nothing"
run out_empty_name 2 '^orvel-host: --out "": cannot be written: the file name is empty$' -- "$drawing" script.orvel --out ""
run out_missing_folder 2 '^orvel-host: --out missing/plan\.json: cannot be written: No such file or directory$' -- "$drawing" script.orvel --out missing/plan.json
check out_missing_folder only_files
reset; mkfifo pipe; script 'save "a.json"' 'save "pipe"'
run save_into_pipe 2 '^script\.orvel:2:6: pipe: cannot be written: it is a device, a pipe or a socket, not a regular file$' -- "$drawing" script.orvel
check save_into_pipe test -p pipe
check save_into_pipe test ! -e a.json

# All or none: a run that fails writes no file and leaves no temporary file.
reset; script 'save "a.json"' 'FS2FS 4 6' 'expect entity 1 lineWidth=0.25'
run expect_failed 1 '^orvel-host: an expect failed, so nothing was written: a\.json plan\.json$' -- "$drawing" script.orvel --out plan.json
check expect_failed only_files
reset; script 'save "a.json"' 'bogus'
run bad_line 2 'script\.orvel:2:1: unknown word' -- "$drawing" script.orvel --out plan.json
check bad_line only_files
# A run that succeeds writes every save and the --out file.
reset; script 'save "a.json"' 'FS2FS 4 6' 'save "b.json"'
run all_written 0 '' -- "$drawing" script.orvel --out plan.json
check all_written only_files a.json b.json plan.json
check all_written cmp -s "$drawing" a.json
check all_written cmp -s b.json plan.json

# "-" is standard output.
reset; script "# nothing"
run out_stdout 0 '"format": "orvel-drawing/1"' -- "$drawing" script.orvel --out -
check out_stdout only_files
check out_stdout test "$(tail -c 2 out.txt | od -An -c | tr -d ' ')" = '}\n'

# ---- scripts from pipes: opened once, read as they come ----------------------
# (a pipe's path read twice gives its lines to the first reading only)
reset
printf 'C2LW 7 3\n' | "$tool" --out piped.json "$drawing" /dev/stdin >out.txt 2>err.txt
check stdin_path_code test $? = 0
check stdin_path_changed grep -q '"lineWidth": 3' piped.json
"$tool" --out substituted.json "$drawing" <(printf 'C2LW 7 3\n') >out.txt 2>err.txt
check process_substitution_code test $? = 0
check process_substitution_same cmp -s piped.json substituted.json
mkfifo script.fifo
(printf 'C2LW 7 3\n' >script.fifo &)
"$tool" -o fifo.json "$drawing" script.fifo >out.txt 2>err.txt
check fifo_script cmp -s piped.json fifo.json
# A module that breaks a rule is caught from a pipe as from a file.
"$tool" --trace --plugin "$breaking" "$drawing" <(printf 'BREAK 5\n') >out.txt 2>err.txt
check pipe_breaking_module test $? = 3
check pipe_breaking_message grep -q '^/dev/fd/[0-9]*:1:1: host rule broken in BREAK:' err.txt
# A regular file on standard input is read ahead like a named one: its
# saves are checked before the first line runs.
printf 'C2LW 7 3\nsave "missing/x.json"\n' >script.orvel
"$tool" -o never.json "$drawing" <script.orvel >out.txt 2>err.txt
check stdin_file_checked grep -q '^<stdin>:2:6: missing/x.json: cannot be written' err.txt
check stdin_file_nothing_ran test ! -s out.txt
# The null device is the empty script, as a path or as standard input.
run null_script 0 '^expects: 0 passed, 0 failed$' -- "$drawing" /dev/null --out null.json
check null_script_written cmp -s "$drawing" null.json
"$tool" "$drawing" </dev/null >out.txt 2>err.txt
check null_stdin test $? = 0
# A drawing given as the script is named as such.
run drawing_as_script 2 'small\.json:1:1: a drawing, not a script: did you mean: orvel-host .*small\.json$' -- --empty "$drawing"

# ---- standard output stays clean ------------------------------------------------
# The drawing on standard output: the report goes to standard error, and
# what standard output holds reads back as a drawing.
reset; script 'C2LW 7 3'
"$tool" --out - "$drawing" script.orvel >stdout.json 2>err.txt
check out_dash_code test $? = 0
check out_dash_report grep -q '^> C2LW 7 3$' err.txt
printf '# nothing\n' >nothing.orvel
run out_dash_reads_back 0 '' -- stdout.json nothing.orvel
script 'C2LW 7 3' 'save "-"' 'C2LW 7 4'
"$tool" "$drawing" script.orvel >save.json 2>err.txt
check save_dash_code test $? = 0
check save_dash_same cmp -s stdout.json save.json
run two_drawings_on_stdout 2 'standard output takes one drawing' -- "$drawing" script.orvel --out -
printf 'save "-"\n' | "$tool" "$drawing" >out.txt 2>err.txt
check streamed_save_dash grep -q '^<stdin>:1:6: -: cannot be written: standard output carries the report' err.txt
"$tool" check --seed 1 --runs 1 --save-drawing - >check.json 2>err.txt
check check_save_dash_report grep -q 'no rule broken' err.txt
run check_save_dash_reads_back 0 '' -- check.json nothing.orvel

# ---- a report that cannot be written is an error ---------------------------------
if [ -w /dev/full ]; then
  reset; script 'C2LW 7 3'
  "$tool" "$drawing" script.orvel --out plan.json >/dev/full 2>err.txt
  check stdout_full_code test $? = 2
  check stdout_full_message grep -qx 'orvel-host: standard output: No space left on device' err.txt
  check stdout_full_nothing test ! -e plan.json
  "$tool" check --seed 1 --runs 1 >/dev/full 2>err.txt
  check check_stdout_full test $? = 2
  # The report on standard error, and that full: no drawing on standard output.
  "$tool" "$drawing" script.orvel --out - >stdout.json 2>/dev/full
  check stderr_full_code test $? = 2
  check stderr_full_nothing test ! -s stdout.json
  run out_full 2 '^orvel-host: /dev/full: cannot be written: No space left on device$' -- "$drawing" script.orvel --out /dev/full
fi
reset; script 'C2LW 7 3'
"$tool" "$drawing" script.orvel >&- 2>err.txt
check stdout_closed test $? = 2

# ---- stopped from outside: nothing written, nothing left, the signal's code ---------
# Each case waits at a line read from a FIFO that is held open, after a
# save, and is then stopped. (With job control, a background job keeps
# SIGINT; without, the shell starts it with SIGINT ignored.) The wait for
# the save's line is long (30 s) for a loaded machine, and ends as soon as
# the line is there.
set -m
for sig in INT TERM HUP; do
  reset; mkfifo lines
  "$tool" --out plan.json "$drawing" lines >out.txt 2>err.txt &
  pid=$!
  exec 9>lines
  printf 'C2LW 7 3\nsave "saved.json"\n' >&9
  for _ in $(seq 1500); do grep -q 'to be written' out.txt 2>/dev/null && break; sleep 0.02; done
  kill -s "$sig" "$pid"
  wait "$pid"
  got=$?
  exec 9>&-
  want=$((128 + $(kill -l "$sig")))
  check "signal_${sig}_code" test "$got" = "$want"
  check "signal_${sig}_message" grep -q ': stopped, nothing was written: plan.json saved.json$' err.txt
  check "signal_${sig}_nothing_left" only_files lines
done
# A crash (here SIGKILL, which no handler sees) leaves no temporary file
# either: a temporary file has no name until it is renamed in place.
reset; mkfifo lines
"$tool" --out plan.json "$drawing" lines >out.txt 2>err.txt &
pid=$!
exec 9>lines
printf 'C2LW 7 3\nsave "saved.json"\n' >&9
for _ in $(seq 1500); do grep -q 'to be written' out.txt 2>/dev/null && break; sleep 0.02; done
kill -s KILL "$pid"
wait "$pid" 2>/dev/null
exec 9>&-
check crash_nothing_left only_files lines
set +m
# A reader that goes away: SIGPIPE, exit 141, nothing written. The report
# must be larger than a pipe's buffer (64 KiB on Linux), or the tool may
# write all of it before the reader leaves and end well.
reset
for i in $(seq 5000); do echo 'C2LW 7 3'; done >script.orvel
"$tool" --out plan.json "$drawing" script.orvel 2>err.txt | head -1 >/dev/null
check sigpipe_code test "${PIPESTATUS[0]}" = 141
check sigpipe_message grep -q '(SIGPIPE): stopped, nothing was written: plan.json$' err.txt
check sigpipe_nothing_left only_files

# ---- output targets ----------------------------------------------------------------
reset; script 'C2LW 7 3' 'save "/dev/null"'
run out_dev_null 0 '' -- "$drawing" script.orvel --out /dev/null
check out_dev_null_kept test -c /dev/null
# The script itself is no output: refused before its first line runs.
run out_is_script 2 '^orvel-host: --out script\.orvel: cannot be written: it is the script being run$' -- "$drawing" script.orvel --out script.orvel
ln -s script.orvel link.orvel
run out_is_script_by_link 2 'it is the script being run' -- "$drawing" script.orvel --out link.orvel
script 'C2LW 7 3' 'save "script.orvel"'
run save_is_script 2 '^script\.orvel:2:6: script\.orvel: cannot be written: it is the script being run$' -- "$drawing" script.orvel
check save_is_script_kept grep -qx 'save "script.orvel"' script.orvel
# The drawing read may be replaced: it was read whole.
cp "$drawing" plan.json; script 'C2LW 7 3'
run in_place 0 '' -- plan.json script.orvel --out plan.json
check in_place_changed grep -q '"lineWidth": 3' plan.json
# A replaced file keeps its owner and group (where the process may set them).
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  cp "$drawing" owned.json; chown nobody:nogroup owned.json 2>/dev/null || chown nobody owned.json
  before=$(stat -c %U:%G owned.json)
  run owner_kept 0 '' -- owned.json script.orvel --out owned.json
  check owner_kept test "$(stat -c %U:%G owned.json)" = "$before"
fi

# ---- a report read as it is written -------------------------------------------------
# A reader of the report from a pipe sees each line's report before the next
# line of the script is written (the script comes from a FIFO held open).
reset; mkfifo lines report
"$tool" "$drawing" lines >report 2>err.txt &
pid=$!
exec 8<report 9>lines
printf 'C2LW 7 3\n' >&9
first=
while IFS= read -r -t 30 line <&8; do
  if [ "$line" != "> C2LW 7 3" ]; then first=$line; break; fi
done
check report_line_by_line test -n "$first"
printf 'C2LW 7 4\n' >&9
exec 9>&-
cat <&8 >/dev/null
exec 8<&-
wait "$pid"
check report_line_by_line_code test $? = 0

# ---- the drawing on standard output: a failed write fails the run ----------------------
if [ -w /dev/full ]; then
  reset; script 'C2LW 7 3'
  "$tool" "$drawing" script.orvel --out - >/dev/full 2>err.txt
  check out_dash_full_code test $? = 2
  check out_dash_full_message grep -qx 'orvel-host: -: cannot be written: No space left on device' err.txt
fi
# A reader that has gone before the drawing comes (the report is on standard
# error): SIGPIPE, or where the caller ignores SIGPIPE, the write's error.
for pipe_signal in default ignored; do
  reset; mkfifo lines drawing_out
  if [ "$pipe_signal" = ignored ]; then
    (trap '' PIPE; exec "$tool" "$drawing" lines --out - >drawing_out 2>err.txt) &
  else
    "$tool" "$drawing" lines --out - >drawing_out 2>err.txt &
  fi
  pid=$!
  exec 8<drawing_out 9>lines
  exec 8<&-
  printf 'C2LW 7 3\n' >&9
  exec 9>&-
  wait "$pid"
  got=$?
  if [ "$pipe_signal" = ignored ]; then
    check out_dash_closed_code test "$got" = 2
    check out_dash_closed_message grep -qx 'orvel-host: -: cannot be written: Broken pipe' err.txt
  else
    check out_dash_closed_sigpipe test "$got" = 141
  fi
done

# ---- named temporary files -------------------------------------------------------------
# Where files without a name cannot be made, each output is written to a
# named temporary file: stopped while several exist, the tool leaves none.
set -m
for sig in INT TERM HUP; do
  reset; mkfifo lines
  ASAN_OPTIONS=$asan_preloading LD_PRELOAD=$no_unnamed \
    "$tool" --out plan.json "$drawing" lines >out.txt 2>err.txt &
  pid=$!
  exec 9>lines
  printf 'C2LW 7 3\nsave "a.json"\nsave "b.json"\n' >&9
  for _ in $(seq 1500); do grep -q 'to "b.json"' out.txt 2>/dev/null && break; sleep 0.02; done
  check "named_${sig}_made" test "$(ls -A | grep -c '^\.[ab]\.json\.')" = 2
  kill -s "$sig" "$pid"
  wait "$pid"
  got=$?
  exec 9>&-
  check "named_${sig}_code" test "$got" = $((128 + $(kill -l "$sig")))
  check "named_${sig}_nothing_left" only_files lines
done
# And written: the temporary files renamed in place, none left.
reset; script 'C2LW 7 3' 'save "a.json"' 'save "b.json"'
ASAN_OPTIONS=$asan_preloading LD_PRELOAD=$no_unnamed \
  "$tool" --out plan.json "$drawing" script.orvel >out.txt 2>err.txt
check named_written_code test $? = 0
check named_written only_files a.json b.json plan.json
set +m

# ---- a signal while the files are put in place ------------------------------------------
# It waits for the renames, and then the message says what was written: the
# files hold the new drawing, and the exit code is the signal's.
for sig in TERM HUP; do
  for files in out both; do
    reset; cp "$drawing" plan.json
    if [ "$files" = out ]; then script 'C2LW 7 3'; else script 'C2LW 7 3' 'save "saved.json"'; fi
    "$tool" --out expected.json "$drawing" script.orvel >/dev/null 2>&1 && rm -f saved.json
    ASAN_OPTIONS=$asan_preloading LD_PRELOAD=$signal_in_rename RENAME_SIGNAL=$(kill -l "$sig") \
      "$tool" --out plan.json "$drawing" script.orvel >out.txt 2>err.txt
    got=$?
    names='plan.json'; [ "$files" = both ] && names='saved.json plan.json'
    check "rename_${sig}_${files}_code" test "$got" = $((128 + $(kill -l "$sig")))
    check "rename_${sig}_${files}_message" \
      grep -q "): stopped after writing: $names\$" err.txt
    check "rename_${sig}_${files}_written" cmp -s plan.json expected.json
    if [ "$files" = both ]; then
      check "rename_${sig}_${files}_saved" cmp -s saved.json expected.json
      check "rename_${sig}_${files}_nothing_left" only_files expected.json plan.json saved.json
    else
      check "rename_${sig}_${files}_nothing_left" only_files expected.json plan.json
    fi
  done
done

# ---- a hang-up that the caller ignores (nohup, a background job) -------------------------
# The tool goes on as if none came, and writes its files.
reset; mkfifo lines
(trap '' HUP; exec "$tool" --out plan.json "$drawing" lines >out.txt 2>err.txt) &
pid=$!
exec 9>lines
printf 'C2LW 7 3\n' >&9
for _ in $(seq 1500); do grep -q 'changed' out.txt 2>/dev/null && break; sleep 0.02; done
kill -s HUP "$pid"
printf 'C2LW 7 4\n' >&9
exec 9>&-
wait "$pid"
check hup_ignored_code test $? = 0
check hup_ignored_written only_files lines plan.json

if [ "$failures" -ne 0 ]; then
  echo "$failures output cases failed"
  exit 1
fi
echo "all output cases passed"
