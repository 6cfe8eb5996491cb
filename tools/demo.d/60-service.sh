# The service: the plug-in's browser-integration thread puts the Firefox extension, its
# proxy file, the search plug-in, the toolbar caption and the search scope in place and
# opens the IPC channel for browser add-ins while the service runs, follows a Firefox
# install that appears meanwhile, and takes the proxy files away when the service stops.
set -euo pipefail
host="$VN_BIN/vnhost"
root="$VN_MACHINE_ROOT"
mkdir -p "$root/appdata" "$root/install/mui/1033" "$root/firefox/extensions" "$root/firefox-beta/extensions"
cp "$VN_BIN/qtFFPlgn.dll" "$root/install/"
cp "$VN_BIN/qtUICtlr.loc" "$root/install/mui/1033/"
touch "$root/firefox/firefox.exe" "$root/firefox-beta/firefox.exe"
# The settings manager and the IPC library are modules the machine trusts, as the
# installer leaves them.
mkdir -p "$root/trust"
for module in vnSet.dll vnIPC.dll; do
  echo "$(sha256sum "$VN_BIN/$module" | cut -d' ' -f1) $module" >> "$root/trust/allow.list"
done
"$host" reg set 'HKLM\SOFTWARE\Mozilla\Mozilla Firefox\3.6\Main' 'Install Directory' "$root/firefox" --type sz >/dev/null
"$host" reg set 'HKLM\SOFTWARE\Microsoft\Internet Explorer' Version 8.0.6001.18702 --type sz >/dev/null
"$host" reg set 'HKLM\Software\Microsoft\Internet Explorer\Toolbar' '{7FEBEFE3-6B19-4349-98D2-FFB09D4B49CA}' 'Old caption' --type sz >/dev/null
"$host" reg set "HKCU\\Control Panel\\Desktop" PreferredUILanguages en-GB --type sz >/dev/null
"$host" reg set "HKCU\\Control Panel\\International\\Geo" Nation 242 --type sz >/dev/null
"$host" settings set 'Dynamic\QTA\Settings\InstOps' DisableLumoraSearchbox 0 --type dword >/dev/null

proxy='extensions/{7BA52691-1876-45ce-9EE6-54BCB3B04BBC}'
wait_for() { for _ in $(seq 1 200); do [ -e "$1" ] && return 0; sleep 0.05; done; echo "missing: $1" >&2; return 1; }
scope='HKLM\Software\Microsoft\Internet Explorer\SearchScopes\{AFBCB7E0-F91A-4951-9F31-58FEE57A25C4}'
wait_for_scope() { for _ in $(seq 1 200); do "$host" reg get "$scope" URL >/dev/null 2>&1 && return 0; sleep 0.05; done; echo "missing: $scope" >&2; return 1; }

"$host" service &
service=$!
trap 'kill -INT "$service" 2>/dev/null || true' EXIT
wait_for "$root/firefox/$proxy"
wait_for_scope
echo "-- while the service runs"
echo "proxy file of $root/firefox: $(cat "$root/firefox/$proxy")"
(cd "$root/appdata/qtFFPlgn" && find . -type f | sort)
echo "search plug-in: $(ls "$root/firefox/searchplugins")"
"$host" reg get 'HKLM\Software\Microsoft\Internet Explorer\Toolbar' '{7FEBEFE3-6B19-4349-98D2-FFB09D4B49CA}'
"$host" reg list 'HKLM\Software\Microsoft\Internet Explorer\SearchScopes'
echo "IPC channel for browser add-ins: $(ls "$root/runtime/ipc")"
echo "-- a second Firefox install appears"
"$host" reg set 'HKLM\SOFTWARE\Mozilla\Mozilla Firefox\3.7\Main' 'Install Directory' "$root/firefox-beta" --type sz >/dev/null
wait_for "$root/firefox-beta/$proxy"
echo "proxy file of $root/firefox-beta: $(cat "$root/firefox-beta/$proxy")"
kill -INT "$service"
wait "$service"
trap - EXIT
echo "-- after the service stopped"
for install in firefox firefox-beta; do
  [ -e "$root/$install/$proxy" ] && echo "$install: proxy file left" || echo "$install: proxy file removed"
done
