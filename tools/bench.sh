#!/usr/bin/env bash
# Runs every benchmark program that was built.
# Usage: tools/bench.sh <folder of built modules>
set -euo pipefail
shopt -s nullglob
found=0
for program in "$1"/bench_*; do
  found=1
  echo "== $(basename "$program")"
  "$program"
done
[ "$found" -eq 1 ] || echo "No benchmark programs were built."
