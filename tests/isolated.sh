#!/bin/sh
# Runs one test binary in a network namespace of its own with only loopback up, so tests
# that ctest runs side by side never hear each other's simulated cameras.
#
# Under the test command every test can run (root, a private namespace): a test that
# skipped itself there hides a fault, so the binary then fails although GoogleTest
# counted the skip as a pass.
exec unshare -n sh -c '
ip link set lo up || exit 1
log=$(mktemp) || exit 1
trap "rm -f \"\$log\"" EXIT
"$0" "$@" >"$log" 2>&1
rc=$?
cat "$log"
if [ "$rc" -eq 0 ] && grep -q "^\[  SKIPPED \] [0-9]* test" "$log"; then
  echo "isolated.sh: tests skipped themselves where every test must run" >&2
  exit 1
fi
exit "$rc"' "$@"
