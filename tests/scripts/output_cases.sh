#!/usr/bin/env bash
# How orvel-host writes its files (--out and save), case by case, in a
# scratch folder of its own: what must be refused before the script starts,
# what a failed run leaves (nothing), and what a written file keeps (a link
# stays a link, the mode stays the mode). Pipes and links are made here; no
# real device is touched.
#
#   output_cases.sh TOOL PLUGIN DRAWING WORK
set -uo pipefail
tool=$1
export ORVEL_PLUGIN=$2
drawing=$3
work=$4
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

if [ "$failures" -ne 0 ]; then
  echo "$failures output cases failed"
  exit 1
fi
echo "all output cases passed"
