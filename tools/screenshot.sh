#!/usr/bin/env bash
# Makes docs/screenshot.png: the main window on the sample race day, and
# docs/review.png: the review window over a generated season imported day by
# day; both drawn by the real program on Qt's offscreen platform (no display
# needed).
#
#   tools/screenshot.sh [BUILD_DIR] [OUT.png] [REVIEW.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs/screenshot.png}"
review="${3:-$root/docs/review.png}"
velmar="$build/bin/velmar"
[ -x "$velmar" ] || { echo "velmar がありません: $velmar (先にビルドしてください)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Data" "$work/runtime" "$work/config" "$work/fb"
chmod 700 "$work/runtime"
cp "$root"/samples/Data/*.dat "$work/home/Data/"
mkdir -p "$(dirname "$out")"

# A fresh settings folder: the window opens at its default size and resizes
# itself to the race (two past races shown).
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
FIREBIRD_LOCK="$work/fb" VELMAR_HOME= \
  "$velmar" --home "$work/home" --screenshot "$out" "$root/samples/hz261213.lzh" 2>/dev/null
[ -s "$out" ] || { echo "スクリーンショットを作成できませんでした" >&2; exit 1; }
echo "$out"

# The review: eight race days of a season taken in one after another (each
# day's horse lines bring the results of the earlier days), then the window
# on the whole season.
mkdir -p "$work/season" "$work/review/Data" "$(dirname "$review")"
"$build/bin/velmar-gen" season --out "$work/season" --days 8 --races 24 --seed 4 --archive \
  --standard-data "$work/review/Data" >/dev/null
for archive in "$work"/season/*.lzh; do
  case "$(basename "$archive")" in j*) continue ;; esac
  FIREBIRD_LOCK="$work/fb" "$build/bin/velmar-cli" import "$archive" --home "$work/review" >/dev/null
done
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
FIREBIRD_LOCK="$work/fb" VELMAR_HOME= \
  "$velmar" --home "$work/review" --review-screenshot "$review" 2>/dev/null
[ -s "$review" ] || { echo "成績検証のスクリーンショットを作成できませんでした" >&2; exit 1; }
echo "$review"
