# The definitions update: the sample definitions packed as the definitions archive, the
# framework modules the worker loads put on the trust list, the announcement event held
# as the browser-integration thread holds it, then one run of the definitions worker and
# what it left: the rules file, the statistics and WebAuth settings, the re-packed
# archive and the update-log record.
set -euo pipefail
host="$VN_BIN/vnhost"
source "$(dirname "$0")/../lib/defs_machine.sh"
samples="$(cd "$(dirname "$0")/../../data/sample-defs" && pwd)"
defs=$("$host" expand %WEBPROTECTIONDEFS%)
data=$("$host" expand %QTADataDir%)
seed_definitions_machine "$samples"
echo "packed $samples into $defs/QtaDefs.qtz"

announcements="$VN_MACHINE_ROOT/announcements.txt"
start_announcement_watcher "$announcements"
trap 'kill $announcer 2>/dev/null || true' EXIT

echo "-- vnhost job defs"
"$host" job defs
kill $announcer && wait $announcer 2>/dev/null || true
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
