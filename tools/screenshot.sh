#!/usr/bin/env bash
# Makes the pictures of the README under docs/screenshots/: the main window on
# a graded race of the sample day (also at scale factor 2, and on a generated
# 18-runner day), its bet-detail and detail windows, the pace map, the gap map
# and the first printed page, and the review window over a generated season
# imported day by day, drawn by the real program on Qt's offscreen platform (no
# display needed) with a 1600x1000 screen, under ja_JP.UTF-8 as a Japanese
# desktop runs it. The printed page is printed to PDF and rendered with
# pdftoppm; the newsletter page of the day is rendered by headless Chromium.
#
#   tools/screenshot.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs/screenshots}"
velmar="$build/bin/velmar"
[ -x "$velmar" ] || { echo "velmar がありません: $velmar (先にビルドしてください)" >&2; exit 1; }
command -v pdftoppm >/dev/null || { echo "pdftoppm がありません (poppler-utils)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Data" "$work/runtime" "$work/config" "$work/fb" "$work/shots"
chmod 700 "$work/runtime"
cp "$root"/samples/Data/*.dat "$work/home/Data/"
mkdir -p "$out"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
screen="offscreen:configfile=$root/tests/app/screen_1600x1000.json"

# A fresh settings folder: every window opens at its default place and size,
# the main window resizing itself to the race (two past races shown).
QT_QPA_PLATFORM="$screen" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
FIREBIRD_LOCK="$work/fb" VELMAR_HOME= \
  "$velmar" --home "$work/home" --no-history --screenshots "$work/shots" \
  "$root/samples/hz261213.lzh" 2>/dev/null \
  || { echo "スクリーンショットを作成できませんでした" >&2; exit 1; }
# The same race at scale factor 2 (the screen is 800x500 then), and a
# generated day of 18 runners a race, each with fresh settings.
QT_QPA_PLATFORM="$screen" QT_SCALE_FACTOR=2 XDG_RUNTIME_DIR="$work/runtime" \
XDG_CONFIG_HOME="$work/config2" FIREBIRD_LOCK="$work/fb" VELMAR_HOME= \
  "$velmar" --home "$work/home" --no-history --screenshots "$work/shots2" 2>/dev/null \
  || { echo "スクリーンショットを作成できませんでした (倍率2)" >&2; exit 1; }
cp "$work/shots2/main-window.png" "$out/main-window-scale2.png"
mkdir -p "$work/gen18" "$work/home18/Data"
"$build/bin/velmar-gen" --out "$work/gen18" --date 20261220 --races 12 --runners 18 --seed 5 \
  --archive --standard-data "$work/home18/Data" >/dev/null
QT_QPA_PLATFORM="$screen" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config18" \
FIREBIRD_LOCK="$work/fb" VELMAR_HOME= \
  "$velmar" --home "$work/home18" --no-history --screenshots "$work/shots18" \
  "$work/gen18/hz261220.lzh" 2>/dev/null \
  || { echo "スクリーンショットを作成できませんでした (18頭)" >&2; exit 1; }
cp "$work/shots18/main-window.png" "$out/main-window-18.png"
for name in main-window bet-detail detail pace-map gap-map; do
  [ -s "$work/shots/$name.png" ] || { echo "$name.png がありません" >&2; exit 1; }
  cp "$work/shots/$name.png" "$out/"
done
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/shots/sheet.pdf" "$out/printed-sheet"

# The newsletter page of the same day, as headless Chromium shows it.
if command -v chromium >/dev/null; then
  mkdir -p "$work/page" "$work/chromium"
  page="$("$build/bin/velmar-cli" export html --home "$work/home" --out "$work/page")"
  chromium --headless=new --no-sandbox --disable-gpu --no-first-run --hide-scrollbars \
    --user-data-dir="$work/chromium" --window-size=1000,1400 \
    --screenshot="$out/newsletter.png" "file://$page" 2>/dev/null
  [ -s "$out/newsletter.png" ] || { echo "メルマガ用HTMLのスクリーンショットを作成できませんでした" >&2; exit 1; }
else
  echo "chromium がないため newsletter.png は作りません" >&2
fi

# The review: eight race days of a season taken in one after another (each
# day's horse lines bring the results of the earlier days), then the window
# on the whole season.
mkdir -p "$work/season" "$work/review/Data"
"$build/bin/velmar-gen" season --out "$work/season" --days 8 --races 24 --seed 4 --archive \
  --standard-data "$work/review/Data" >/dev/null
for archive in "$work"/season/*.lzh; do
  case "$(basename "$archive")" in j*) continue ;; esac
  FIREBIRD_LOCK="$work/fb" "$build/bin/velmar-cli" import "$archive" --home "$work/review" >/dev/null
done
QT_QPA_PLATFORM="$screen" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
FIREBIRD_LOCK="$work/fb" VELMAR_HOME= \
  "$velmar" --home "$work/review" --review-screenshot "$out/review.png" 2>/dev/null
[ -s "$out/review.png" ] || { echo "成績検証のスクリーンショットを作成できませんでした" >&2; exit 1; }
ls "$out"
