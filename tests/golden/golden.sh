#!/usr/bin/env bash
# Runs every race of the sample day and of three generated days through
# velmar-cli (predictions as tables and JSON under every sort, the export
# files, the GAP tickets) and compares the outputs byte for byte with the
# recorded ones: the prediction's inner structure may change, what the user
# gets may not.
#
#   golden.sh CLI GEN SOURCE_DIR [--update]
#
# The recorded outputs live in tests/golden/expected: SHA256SUMS covers every
# output; a few outputs are kept whole so that a change shows as a diff.
set -euo pipefail

cli="$1"
gen="$2"
src="$3"
mode="${4:-check}"
expected="$src/tests/golden/expected"

work="$(mktemp -d "${TMPDIR:-/tmp}/velmar-golden.XXXXXX")"
[ -n "${VELMAR_GOLDEN_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
out="$work/out"
mkdir -p "$out"
export LC_ALL=C.UTF-8 TZ=UTC

# run NAME CMD...: stdout to NAME, stderr to NAME.err (kept only when not
# empty), the exit code to NAME.rc.
run() {
  local name="$1"
  shift
  local rc=0
  "$@" >"$out/$name" 2>"$out/$name.err" || rc=$?
  echo "$rc" >"$out/$name.rc"
  [ -s "$out/$name.err" ] || rm -f "$out/$name.err"
}

# day NAME HOME SORTS...: every command over the day loaded in HOME, the
# tables of the day under each of SORTS.
day() {
  local name="$1" home="$2"
  shift 2
  mkdir -p "$out/$name"
  run "$name/races.txt" "$cli" races --home "$home"
  local count
  count="$(wc -l <"$out/$name/races.txt")"
  for sort in "$@"; do
    run "$name/predict-all-sort$sort.txt" "$cli" predict --home "$home" --all --sort "$sort"
  done
  for ((k = 0; k < count; k++)); do
    run "$name/race$k.json" "$cli" predict --home "$home" --race "$k" --json --sort "$(((k % 2) ? 11 : 66))"
    run "$name/kmi$k.txt" "$cli" export kmi --home "$home" --race "$k" --out "$out/$name/kaime$k.kmi"
  done
  for kind in idx csv bulk; do
    run "$name/export-$kind.txt" "$cli" export "$kind" --home "$home" --out "$out/$name/day.$kind"
  done
  run "$name/gapkmi.txt" "$cli" export gapkmi --home "$home" --out "$out/$name/gap.kmi"
  # The printed paths name the private work folder.
  sed -i "s|$out|OUT|g" "$out/$name"/*.txt
}

# import NAME ARCHIVE HOME [STANDARD_DATA]: a fresh home with the archive
# imported (the import also records the day in the history).
import() {
  local name="$1" archive="$2" home="$3" standard="${4:-}"
  mkdir -p "$home/Data" "$out/$name"
  if [ -n "$standard" ]; then cp "$standard"/*.dat "$home/Data/"; fi
  run "$name/import-$(basename "$archive").txt" "$cli" import "$archive" --home "$home"
  sed -i "s|$work|WORK|g" "$out/$name/import-$(basename "$archive").txt"
}

# The sample day.
import sample "$src/samples/hz261213.lzh" "$work/home-sample" "$src/samples/Data"
day sample "$work/home-sample" 0 1 2 6 7 8 9 10 11 66 88

# A generated day of the ".vd3" generation.
"$gen" --out "$work/gen-vd3" --date 20270306 --seed 7 --gen vd3 --archive \
  --standard-data "$work/gen-vd3/Data" >/dev/null
import vd3 "$work/gen-vd3/vd3_hz270306.lzh" "$work/home-vd3" "$work/gen-vd3/Data"
day vd3 "$work/home-vd3" 1 10

# A generated day with 18 runners in every race.
"$gen" --out "$work/gen-18" --date 20270410 --seed 11 --runners 18 --races 24 --archive \
  --standard-data "$work/gen-18/Data" >/dev/null
import runners18 "$work/gen-18/hz270410.lzh" "$work/home-18" "$work/gen-18/Data"
day runners18 "$work/home-18" 11 88

# The fourth day of a season: some of its horses ran on the first two days,
# so their past races carry the history lines those days' imports recorded.
"$gen" season --out "$work/season" --from 20270102 --days 4 --races 12 --seed 5 --archive \
  --standard-data "$work/season/Data" >/dev/null
import season "$work/season/hz270102.lzh" "$work/home-season" "$work/season/Data"
for d in 03 09 10; do
  import season "$work/season/hz2701$d.lzh" "$work/home-season"
done
day season "$work/home-season" 1 7

# Kept whole: one table per day, a few JSON predictions, the exports of the
# sample day.
whole=(
  sample/races.txt sample/predict-all-sort1.txt sample/race0.json sample/race5.json
  sample/day.idx sample/day.csv sample/day.bulk sample/kaime11.kmi
  sample/gap.kmi
  runners18/race20.json season/predict-all-sort1.txt season/race3.json season/race8.json
)

cd "$out"
if [ "$mode" = "--update" ]; then
  rm -rf "$expected"
  mkdir -p "$expected"
  find . -type f | LC_ALL=C sort | xargs sha256sum >"$expected/SHA256SUMS"
  for f in "${whole[@]}"; do
    mkdir -p "$expected/$(dirname "$f")"
    cp "$f" "$expected/$f"
  done
  echo "recorded $(wc -l <"$expected/SHA256SUMS") outputs"
  exit 0
fi

status=0
for f in "${whole[@]}"; do
  if ! cmp -s "$expected/$f" "$f"; then
    echo "--- $f differs:"
    diff "$expected/$f" "$f" | head -40 || true
    status=1
  fi
done
find . -type f | LC_ALL=C sort | xargs sha256sum >"$work/now.sha256"
if ! diff "$expected/SHA256SUMS" "$work/now.sha256" >"$work/sums.diff"; then
  echo "--- outputs that differ, are missing or are new:"
  grep '^[<>]' "$work/sums.diff" | awk '{print $1, $3}' | sort -k2 -u | head -80
  status=1
fi
[ "$status" = 0 ] && echo "all $(wc -l <"$expected/SHA256SUMS") outputs as recorded"
exit "$status"
