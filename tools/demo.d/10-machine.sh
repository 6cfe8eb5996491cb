# The stand-in machine: folders behind the path macros, the registry and the settings store.
set -euo pipefail
host="$VN_BIN/vnhost"
for macro in %INSTALLDIR% %APPDATA% %QTADataDir% %WEBPROTECTIONDEFS% %INSTALLCACHEDIR% %MUIDIR%; do
  printf '%-20s -> %s\n' "$macro" "$("$host" expand "$macro")"
done
echo "-- registry"
"$host" reg set 'HKLM\SOFTWARE\Mozilla\Mozilla Firefox\3.6\Main' 'Install Directory' "$VN_MACHINE_ROOT/firefox" --type sz
"$host" reg list 'HKLM\SOFTWARE\Mozilla'
echo "-- settings"
"$host" settings set 'Dynamic\QTA\Settings\WebProtection' Enabled 1 --type dword
"$host" settings list 'Dynamic\QTA\Settings\WebProtection'
