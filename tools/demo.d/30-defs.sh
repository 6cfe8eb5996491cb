# The definitions update: the sample definitions packed as the definitions archive, the
# framework modules the worker loads put on the trust list, the announcement event held
# as the browser-integration thread holds it, then one run of the definitions worker and
# what it left: the rules file, the statistics and WebAuth settings, the re-packed
# archive and the update-log record.
set -euo pipefail
host="$VN_BIN/vnhost"
samples="$(cd "$(dirname "$0")/../../data/sample-defs" && pwd)"
defs=$("$host" expand %WEBPROTECTIONDEFS%)
data=$("$host" expand %QTADataDir%)
mkdir -p "$defs" "$data" "$VN_MACHINE_ROOT/trust" "$VN_MACHINE_ROOT/framework"
"$VN_BIN/defstool" pack "$defs/QtaDefs.qtz" "$samples"
echo "packed $samples into $defs/QtaDefs.qtz"
for module in vnSet.dll DuRnCbk.dll DefUtKRZ.dll vnGLog.dll; do
  sha256sum "$VN_BIN/$module" >> "$VN_MACHINE_ROOT/trust/allow.list"
done
echo "DefsDate = 2026 12 27 1" >> "$VN_MACHINE_ROOT/framework/DefUtKRZ.conf"
"$host" settings set 'Dynamic\QTA\Settings\WebProtection' Enabled 1 --type dword

announcements="$VN_MACHINE_ROOT/announcements.txt"
"$VN_BIN/defstool" announcements "$announcements" &
watcher=$!
trap 'kill $watcher 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q watching "$announcements" 2>/dev/null && break; sleep 0.1; done

echo "-- vnhost job defs"
"$host" job defs
kill $watcher && wait $watcher 2>/dev/null || true
cat "$announcements"
echo "-- rules file"
stat -c '%n: %s bytes' "$data/hppw.dat"
"$host" settings list 'Dynamic\QTA\Settings\Statistics'
echo "-- WebAuth settings"
for key in WebAuth_BrandDomains WebAuth_Trusted_RootCerts_SHA1 WebAuth_DataProperties; do
  "$host" settings list "\\QTA\\$key"
done
echo "-- re-packed archive (files left loose: $(find "$defs" -name '*.xml' -o -name '*.vns' | wc -l))"
"$VN_BIN/defstool" list "$defs/QtaDefs.qtz"
"$host" settings get 'Dynamic\QTA\Settings\WebProtection' DefsZipInProgress
echo "-- update log"
"$host" log
