#!/bin/sh
# Remakes the menu icons of the hicolor theme, hicolor/NxN/apps/vuestrel-divo.png, from the
# camera of vuestrel.png: drawn once at 1024 x 1024 (16 times the 64-pixel grid below) and
# scaled down, so every size is smooth. Run from this folder.
set -e
IM=/usr/bin/convert
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT

"$IM" -size 1024x1024 xc:none \
    -fill '#37474F' -draw 'roundrectangle 64,256 960,912 96,96' \
    -draw 'rectangle 320,144 656,272' \
    -fill '#FFCA28' -draw 'rectangle 768,336 896,432' \
    -fill '#ECEFF1' -draw 'circle 520,576 520,808' \
    -fill '#1565C0' -draw 'circle 520,576 520,728' \
    -fill '#90CAF9' -draw 'circle 472,528 472,584' \
    "$big"

for size in 16 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    "$IM" "$big" -filter Lanczos -resize "${size}x${size}" -strip \
        "PNG32:hicolor/${size}x${size}/apps/vuestrel-divo.png"
done
