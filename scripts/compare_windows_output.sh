#!/usr/bin/env bash
# Runs the Windows programs (under Wine) and the Linux ones on the same
# generated race day, each in a folder with a Japanese name, and fails unless
# they write exactly the same bytes: the generated day, the predictions as JSON
# for every race, and the index export. Then checks that the Windows program
# finds its home in %LOCALAPPDATA%\velmar when none is given.
#
# usage: compare_windows_output.sh LINUX_BIN_DIR WINDOWS_BIN_DIR
set -euo pipefail

linux=$(realpath "$1")
windows=$(realpath "$2")
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix of the Windows build}"
export WINEDEBUG=-all

work=$(mktemp -d "${TMPDIR:-/tmp}/velmar-windows-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

races=12
gen_args=(--races "$races" --seed 15 --date 20240317)
"$linux/velmar-gen" --out "競馬L" --standard-data "競馬L/Data" "${gen_args[@]}" >/dev/null
wine "$windows/velmar-gen.exe" --out "競馬W" --standard-data "競馬W/Data" "${gen_args[@]}" >/dev/null
diff -r "競馬L" "競馬W"

failed=0
compare() { # what linux-file windows-file
  if ! cmp -s "$2" "$3"; then
    echo "Windows differs from Linux: $1" >&2
    cmp "$2" "$3" >&2 || true
    failed=1
  fi
}

for ((race = 0; race < races; race++)); do
  "$linux/velmar-cli" predict --home "競馬L" --race "$race" --json >"linux-$race.json"
  wine "$windows/velmar-cli.exe" predict --home "競馬W" --race "$race" --json >"windows-$race.json"
  compare "predict --race $race --json" "linux-$race.json" "windows-$race.json"
done

"$linux/velmar-cli" export idx --home "競馬L" --out "競馬L/外部指数.txt" >/dev/null
wine "$windows/velmar-cli.exe" export idx --home "競馬W" --out "競馬W/外部指数.txt" >/dev/null
compare "export idx" "競馬L/外部指数.txt" "競馬W/外部指数.txt"

# Wine sets LOCALAPPDATA itself, to this folder of its prefix.
default_home="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/velmar"
rm -rf "$default_home"
mkdir -p "$(dirname "$default_home")"
cp -r "競馬W" "$default_home"
wine "$windows/velmar-cli.exe" predict --race 0 --json >default-home.json
rm -rf "$default_home"
compare "predict without --home (%LOCALAPPDATA%\\velmar)" "linux-0.json" "default-home.json"

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "Windows and Linux outputs are the same (generated day, $races predictions, index export)."
