#!/bin/sh
# Remakes the two built-in stand-in pictures: 160 x 120, 24-bit uncompressed BMP, dark red
# serif lettering centred line by line on RGB 253,253,253. Run from this folder.
set -e
IM=/usr/bin/convert

picture() { # output file, then the lines
    out=$1
    shift
    text=$(printf '%s\n' "$@" | sed '$!s/$/\\n/' | tr -d '\n')
    "$IM" -size 160x120 xc:'rgb(253,253,253)' -font DejaVu-Serif -pointsize 19 \
        -fill 'rgb(139,0,0)' -gravity center -annotate +0+0 "$text" \
        -alpha off -type TrueColor -compress None BMP3:"$out"
}

picture imgNoVideoSource.bmp "No video" "source" "located"
picture imgNoImageCaptured.bmp "No image" "captured" "at this" "resolution"
