#!/usr/bin/env bash
# Runs the module's main jobs end to end on the bundled sample data, printing what each step did.
# Usage: tools/demo.sh <folder of built modules>
set -euo pipefail
bin=$(cd "$1" && pwd)
machine=$(mktemp -d "${TMPDIR:-/tmp}/vn-demo.XXXXXX")
trap 'rm -rf "$machine"' EXIT
echo "Demo machine root: $machine"
for step in "$(dirname "$0")"/demo.d/*.sh; do
  [ -e "$step" ] || continue
  echo
  echo "== $(basename "$step" .sh)"
  VN_BIN="$bin" VN_MACHINE_ROOT="$machine" bash "$step"
done
