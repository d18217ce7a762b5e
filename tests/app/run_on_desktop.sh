#!/usr/bin/env bash
# Runs a test program in a real X session of its own (Xvfb) under a real window manager
# (Openbox), as users have it: frames, decorations and the window manager's own rules.
# VD_DESKTOP_DPI sets the resolution the way a desktop does (the Xft.dpi resource).
# Usage: run_on_desktop.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ -z "${VD_ON_DESKTOP:-}" ]; then
  export VD_ON_DESKTOP=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
# Openbox announces itself on the root window once it manages windows.
for _ in $(seq 400); do # up to 20 s on a busy machine
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
# Once a client stays connected: an X server with none resets and forgets the resource.
if [ -n "${VD_DESKTOP_DPI:-}" ]; then
  echo "Xft.dpi: $VD_DESKTOP_DPI" | xrdb -nocpp -merge
fi
export QT_QPA_PLATFORM=xcb
"$@"
