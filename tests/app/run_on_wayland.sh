#!/usr/bin/env bash
# Runs a test program under a real Wayland compositor of its own (weston), as Qt programs
# meet a Wayland desktop: Qt draws the title bar, the compositor keeps window positions to
# itself and has the last word on sizes. The compositor is headless and has no seat, so no
# clipboard either. With --xwayland the program is an X11 client of weston's own window
# manager instead, which publishes no frame extents; weston then runs in a window on an
# X server of its own (Xvfb), as its window manager needs a seat. The compositor listens on
# a socket in a private runtime folder only.
# Usage: run_on_wayland.sh [--xwayland] PROGRAM [ARGUMENTS...]
set -euo pipefail
xwayland=
if [ "${1:-}" = --xwayland ]; then
  xwayland=1
  shift
  if [ -z "${VD_ON_DESKTOP:-}" ]; then
    export VD_ON_DESKTOP=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --xwayland "$@"
  fi
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
compositor=
cleanup() {
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null && wait "$compositor" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
socket=vd-test
backend=headless-backend.so
[ -z "$xwayland" ] || backend=x11-backend.so
weston --backend=$backend --use-pixman --width=1280 --height=1024 --idle-time=0 \
  --socket=$socket ${xwayland:+--xwayland} --log="$runtime/weston.log" &
compositor=$!
ready() {
  [ -S "$runtime/$socket" ] || return 1
  [ -z "$xwayland" ] || grep -aq 'xserver listening on display' "$runtime/weston.log"
}
for _ in $(seq 400); do # up to 20 s on a busy machine
  ready && break
  kill -0 "$compositor" 2>/dev/null || { cat "$runtime/weston.log" >&2; exit 1; }
  sleep 0.05
done
ready || { echo "run_on_wayland: weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }
if [ -n "$xwayland" ]; then
  DISPLAY=$(grep -ao 'xserver listening on display :[0-9]*' "$runtime/weston.log" | grep -o ':[0-9]*')
  export DISPLAY QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
else
  export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
  unset DISPLAY
fi
status=0
"$@" || status=$?
[ $status -eq 0 ] || grep -a -i -E 'error|xdg' "$runtime/weston.log" >&2 || true
exit $status
