#!/usr/bin/env bash
# Runs every fuzz target side by side for SECONDS on seed corpora made from data/, each
# with a memory limit and a per-input time-out, so an input that amplifies or spins is a
# finding like a crash. Prints each target's executions; fails when any target found one.
# Usage: tools/fuzz.sh <fuzz build folder> SECONDS
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
cd "$(dirname "$0")/.."
corpus=$build/corpus
findings=$build/findings
export VN_FUZZ_FIXTURES=$build/fixtures
export VN_MACHINE_ROOT=$build/machine
mkdir -p "$corpus" "$findings" "$VN_MACHINE_ROOT"
"$build/bin/fuzz_seeds" data/sample-defs "$corpus" "$VN_FUZZ_FIXTURES"

# The modules and the programs share clang's shared sanitizer runtime, which the dynamic
# loader brings in after libFuzzer's program starts.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pids=()
targets=()
for program in "$build"/bin/fuzz_*; do
  name=${program##*/fuzz_}
  [ "$name" = seeds ] && continue
  mkdir -p "$corpus/$name" "$findings/$name"
  targets+=("$name")
  "$program" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=5 -print_final_stats=1 \
    -artifact_prefix="$findings/$name/" "$corpus/$name" >"$findings/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$findings/$name.log" | grep -o '[0-9]*$' || true)
    printf '%-22s %12s executions, no finding\n' "$name" "${runs:-?}"
  else
    failed=1
    printf '%-22s FINDING (see %s)\n' "$name" "$findings/$name.log"
    grep -E 'ERROR|SUMMARY|Test unit written' "$findings/$name.log" | head -n 5 | sed 's/^/    /' || true
  fi
done
exit $failed
