# Sourced by the scripts that run the definitions worker. With VN_BIN and VN_MACHINE_ROOT
# set, seed_definitions_machine FOLDER packs the definitions folder FOLDER as the machine's
# definitions archive, puts the framework modules the worker loads on the trust list, sets
# the definitions date and turns web protection on.
seed_definitions_machine() {
  local folder=$1 host="$VN_BIN/vnhost" defs
  defs=$("$host" expand %WEBPROTECTIONDEFS%)
  mkdir -p "$defs" "$("$host" expand %QTADataDir%)" "$VN_MACHINE_ROOT/trust" \
    "$VN_MACHINE_ROOT/framework"
  "$VN_BIN/defstool" pack "$defs/QtaDefs.qtz" "$folder"
  for module in vnSet.dll DuRnCbk.dll DefUtKRZ.dll vnGLog.dll; do
    sha256sum "$VN_BIN/$module" >> "$VN_MACHINE_ROOT/trust/allow.list"
  done
  echo "DefsDate = 2026 12 27 1" >> "$VN_MACHINE_ROOT/framework/DefUtKRZ.conf"
  "$host" settings set 'Dynamic\QTA\Settings\WebProtection' Enabled 1 --type dword
}

# Holds the announcement event "NewGKRXConfig" as the browser-integration thread does,
# recording each announcement in FILE, until the caller kills the process $announcer.
start_announcement_watcher() {
  local file=$1
  "$VN_BIN/defstool" announcements "$file" &
  announcer=$!
  for _ in $(seq 100); do grep -q watching "$file" 2>/dev/null && return 0; sleep 0.1; done
  echo "the announcement event was not created" >&2
  return 1
}
