#!/bin/sh
# Renders packaging/icons/zandel.svg into the committed PNG and ICO files.
# Needs ImageMagick (Debian package imagemagick). Run after editing the SVG.
set -eu
cd "$(dirname "$0")/icons"
render() { convert -background none -density 384 zandel.svg -resize "$1x$1" -depth 8 "$2"; }
for size in 16 24 32 48 64 128 256; do
  render "$size" "hicolor-$size.png"
done
cp hicolor-32.png 32x32.png
cp hicolor-128.png 128x128.png
render 256 128x128@2x.png
convert hicolor-16.png hicolor-24.png hicolor-32.png hicolor-48.png hicolor-64.png hicolor-256.png icon.ico
