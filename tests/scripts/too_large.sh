#!/usr/bin/env bash
# A drawing larger than the memory the tool may take ends with exit code 2 and
# "drawing too large" at the place it had reached, never with an abort. The
# address space is cut to 25 MB (ulimit -v) for a drawing that needs about
# twice that. Skipped under the sanitizers, which need far more: the exit
# code 77 tells ctest that the test was skipped (SKIP_RETURN_CODE).
#
#   too_large.sh TOOL PLUGIN WORK
set -uo pipefail
tool=$1
export ORVEL_PLUGIN=$2
work=$3
# (grep reads the whole list: with -q it could stop early, and pipefail
# would then take ldd's broken pipe for no match.)
if ldd "$tool" | grep libasan >/dev/null; then
  echo "skipped under AddressSanitizer"
  exit 77
fi
maker="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../bench/tool/make_drawing.py"
mkdir -p "$work" && cd "$work" || exit 1
[ -f big.json ] || python3 "$maker" 300000 big.json
echo "# nothing" >empty.orvel
(ulimit -v 25000 && exec "$tool" big.json empty.orvel --out out.json) >out.txt 2>err.txt
code=$?
cat err.txt
if [ "$code" != 2 ] || ! grep -Eq '^big\.json:[0-9]+:[0-9]+: drawing too large$' err.txt || [ -e out.json ]; then
  echo "FAIL: exit code $code, expected 2 with \"drawing too large\" and no file written"
  exit 1
fi
