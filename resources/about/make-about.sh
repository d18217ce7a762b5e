#!/bin/sh
# Remakes the About window's background picture: 431 x 110, white, a small webcam on the
# left and the program's name beside it. Run from this folder.
set -e
IM=/usr/bin/convert

"$IM" -size 431x110 xc:white \
    -fill 'rgb(40,44,52)' -draw 'roundrectangle 22,14 92,74 14,14' \
    -fill 'rgb(200,205,215)' -draw 'circle 57,44 57,20' \
    -fill 'rgb(30,90,160)' -draw 'circle 57,44 57,30' \
    -fill 'rgb(10,20,40)' -draw 'circle 57,44 57,37' \
    -fill white -draw 'circle 52,39 52,36' \
    -fill 'rgb(220,40,40)' -draw 'circle 84,22 84,19' \
    -fill 'rgb(40,44,52)' -draw 'rectangle 52,74 62,88' \
    -draw 'roundrectangle 34,86 80,96 5,5' \
    -font DejaVu-Sans-Bold -pointsize 34 -fill 'rgb(30,90,160)' \
    -annotate +112+56 'Vuestrel-Divo' \
    -font DejaVu-Sans -pointsize 15 -fill 'rgb(90,96,110)' \
    -annotate +114+82 'A personal webcam for your desktop' \
    -alpha off -strip -define png:color-type=2 PNG24:about.png
