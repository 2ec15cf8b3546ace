#!/usr/bin/env bash
# Builds the program, the tools and the tests with sanitizers and runs the Linux suite
# under them, inside a private network namespace with only loopback up:
#
#   bash scripts/sanitize.sh asan    # AddressSanitizer + LeakSanitizer + UBSan (build/asan)
#   bash scripts/sanitize.sh tsan    # ThreadSanitizer (build/tsan)
#
# Further arguments go to ctest (`bash scripts/sanitize.sh tsan -R test_gui_app`).
# Any sanitizer report fails the run, in two ways: each runtime ends the process with a
# non-zero status (ASan and UBSan at the first error, LSan and TSan at exit), which fails
# the test that started it; and every report of a process that inherits this environment
# is also written to build/<preset>/sanitizer-logs, which is scanned at the end, so a
# report from a child process whose status a test does not look at fails the run too.
# Children that a test starts with an empty environment (`env -i`, execve with a list of
# its own) keep the runtimes' defaults: the report goes to their stderr, and the status
# (ASan 1, LSan 23, TSan 66, UBSan's abort) fails the test.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-}
case "$preset" in
  asan | tsan) shift ;;
  *) echo "usage: sanitize.sh asan|tsan [ctest arguments...]" >&2; exit 2 ;;
esac
jobs=$(nproc)
build=build/$preset
supp=$PWD/tests/sanitizers

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"

logs=$PWD/$build/sanitizer-logs
rm -rf "$logs"
# Open to every user: e2e_ordinary_user runs commands as uid 65534.
mkdir -p "$logs" && chmod 1777 "$logs"

common="log_path=$logs/report:print_summary=1"
if [[ $preset == asan ]]; then
  export ASAN_OPTIONS="$common:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="$common:halt_on_error=1:print_stacktrace=1"
else
  # All reports of a process, not only the first; exitcode (66) still fails it at exit.
  export TSAN_OPTIONS="$common:halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$supp/tsan.supp:print_suppressions=0"
fi

status=0
unshare -n sh -c 'ip link set lo up && p=$1 j=$2 && shift 2 &&
  exec ctest --preset "$p" -j "$j" --timeout 900 "$@"' sh "$preset" "$jobs" "$@" || status=$?

shopt -s nullglob
reports=("$logs"/report.*)
if ((${#reports[@]})); then
  for f in "${reports[@]}"; do
    echo "==== $f"
    cat "$f"
  done
  if grep -lE '^SUMMARY: |ERROR: (Address|Leak|Thread)Sanitizer|runtime error: ' "${reports[@]}" >/dev/null; then
    echo "sanitize.sh: sanitizer reports above (from ${#reports[@]} processes)" >&2
    status=1
  fi
fi
if ((status)); then
  echo "sanitize.sh: $preset FAILED" >&2
else
  echo "sanitize.sh: $preset passed, no sanitizer report"
fi
exit "$status"
