#!/usr/bin/env bash
# Renders the PNG icons from the SVG (librsvg2-bin). The PNGs are kept in the
# repository, so a build needs no renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" jp.velmar.Velmar.svg -o "velmar-$size.png"
done
