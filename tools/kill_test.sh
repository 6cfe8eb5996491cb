#!/usr/bin/env bash
# Kills definitions runs with SIGKILL at random points and checks that nothing is lost:
# after each kill the rules file is the old or the new one byte for byte, the definitions
# are still there (the archive or the loose files), and a following run succeeds.
# Usage: tools/kill_test.sh <folder of built modules> [RUNS]
set -euo pipefail
export VN_BIN
VN_BIN=$(cd "$1" && pwd)
runs=${2:-100}
samples="$(cd "$(dirname "$0")/../data/sample-defs" && pwd)"
source "$(dirname "$0")/lib/defs_machine.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/vn-kill.XXXXXX")
announcer=
trap 'kill $announcer 2>/dev/null || true; rm -rf "$work"' EXIT

host="$VN_BIN/vnhost"
rules_file() { echo "$VN_MACHINE_ROOT/data/hppw.dat"; }
defs_folder() { echo "$VN_MACHINE_ROOT/defs"; }

# One run of the definitions worker with the announcement event held; its output in $1.
run_worker() {
  start_announcement_watcher "$VN_MACHINE_ROOT/announcements.txt"
  "$host" job defs > "$1" 2>&1 || true
  kill "$announcer" && wait "$announcer" 2>/dev/null || true
}

succeeded() { grep -q 'job state 4 (done), result 0x00000000' "$1"; }

# A copy of the template machine without its kernel objects, as a machine after a restart.
fresh_machine() {
  rm -rf "$work/run"
  cp -a "$work/template" "$work/run"
  rm -rf "$work/run/runtime"
  export VN_MACHINE_ROOT=$work/run
}

# The template: a run over the sample definitions leaves the old rules file, then the
# archive holds definitions with one more popular site, which compile into the new one.
export VN_MACHINE_ROOT=$work/template
seed_definitions_machine "$samples" > /dev/null
# The update engine's key of component-sync requests, which an installed product has: a run
# that finds the archive unusable asks there for the definitions again.
"$host" reg set 'HKLM\SOFTWARE\Taldric\QTA\RNE\RequestComponentSync' \
  '{352A29CB-F796-4122-A5C1-F8001F96A569}' 0 --type dword
run_worker "$work/first.log"
succeeded "$work/first.log" || { cat "$work/first.log"; echo "the first run failed" >&2; exit 1; }
cp "$(rules_file)" "$work/old.dat"
cp -r "$samples" "$work/changed"
sed -i 's|</PopularSites>|<Domain>added.example</Domain>\r\n</PopularSites>|' "$work/changed/PopularSites.xml"
rm -f "$(defs_folder)/QtaDefs.qtz"
"$VN_BIN/defstool" pack "$(defs_folder)/QtaDefs.qtz" "$work/changed" > /dev/null

fresh_machine
start=$(date +%s%N)
run_worker "$work/reference.log"
duration=$(( ($(date +%s%N) - start) / 1000 ))  # microseconds
succeeded "$work/reference.log" || { cat "$work/reference.log"; echo "the reference run failed" >&2; exit 1; }
cp "$(rules_file)" "$work/new.dat"
cmp -s "$work/old.dat" "$work/new.dat" && { echo "the changed definitions compile to the old rules file" >&2; exit 1; }
echo "a run takes about $((duration / 1000)) ms; killing $runs runs at random points in it"

failures=0
fail() { echo "run $1: $2" >&2; failures=$((failures + 1)); }
same_as_old_or_new() {
  [ -f "$1" ] && { cmp -s "$1" "$work/old.dat" || cmp -s "$1" "$work/new.dat"; }
}
recoverable() {
  "$VN_BIN/defstool" list "$(defs_folder)/QtaDefs.qtz" > /dev/null 2>&1 ||
    [ -f "$(defs_folder)/sub/Identifiers.xml" ] || [ -f "$(defs_folder)/Identifiers.xml" ]
}

for run in $(seq "$runs"); do
  fresh_machine
  start_announcement_watcher "$VN_MACHINE_ROOT/announcements.txt"
  delay=$(( (RANDOM * 32768 + RANDOM) % (duration * 12 / 10 + 1) ))
  "$host" job defs > /dev/null 2>&1 &
  worker=$!
  sleep "$(printf '0.%06d' "$delay")"
  kill -KILL "$worker" 2>/dev/null || true
  wait "$worker" 2>/dev/null || true
  kill "$announcer" && wait "$announcer" 2>/dev/null || true

  same_as_old_or_new "$(rules_file)" || fail "$run" "after a kill at ${delay} us the rules file is neither the old nor the new one"
  recoverable || fail "$run" "after a kill at ${delay} us neither the archive nor the loose definitions remain"
  run_worker "$work/after.log"
  succeeded "$work/after.log" || fail "$run" "the run after a kill at ${delay} us failed: $(tr '\n' ' ' < "$work/after.log")"
  same_as_old_or_new "$(rules_file)" || fail "$run" "after the following run the rules file is neither the old nor the new one"
  recoverable || fail "$run" "after the following run the definitions are gone"
done

echo "$((runs - failures)) of $runs killed runs kept the rules file and the definitions whole, and the next run succeeded"
[ "$failures" -eq 0 ]
