#!/usr/bin/env bash
# Runs every fuzz target one after another for SECONDS each (default 300), each from its
# seed corpus in a fresh work folder, inside a private network namespace; prints one line
# per target: executions, executions per second, coverage (edges) and features. Inputs
# that crash are kept as build/fuzz/artifacts/<target>-crash-*.
#   bash scripts/fuzz.sh [SECONDS]
# FUZZ_BIN names another folder of fuzz targets (to compare builds).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-300}
bin=${FUZZ_BIN:-build/fuzz/tests}
if [ -z "${FUZZ_BIN:-}" ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc)" --target fuzzers >/dev/null
fi
art=build/fuzz/artifacts
mkdir -p "$art"
printf '%-22s %10s %8s %6s %6s\n' target execs exec/s cov ft
status=0
for f in "$bin"/fuzz_*; do
  n=$(basename "$f")
  work=$(mktemp -d)
  log="$work.log"
  seeds=tests/fuzz/corpus/$n
  set -- "$work"
  if [ -d "$seeds" ]; then set -- "$work" "$seeds"; fi
  if ! unshare -n "$f" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$art/$n-" "$@" 2>"$log"; then
    echo "$n FAILED:" && tail -40 "$log"
    status=1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-22s %10s %8s %6s %6s\n' "$n" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}"
  rm -rf "$work" "$log"
done
exit $status
