#!/usr/bin/env bash
# Renders the PNG sizes of the icons from their SVG drawings (needs
# rsvg-convert, Debian's librsvg2-bin). The PNG files are kept in the
# repository, so that building needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" tabrix.svg -o "tabrix-$size.png"
done
for name in article location keyword; do
  for size in 16 32 48; do
    rsvg-convert -w "$size" -h "$size" "$name.svg" -o "$name-$size.png"
  done
done
