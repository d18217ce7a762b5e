#!/usr/bin/env bash
# Runs a test program under a real Wayland compositor of its own, as Qt programs meet a
# Wayland desktop: Qt draws the title bar, the compositor keeps window positions to itself
# and has the last word on sizes. Every compositor listens on sockets in a private runtime
# folder only.
# Usage: run_on_wayland.sh [--xwayland | --mutter] PROGRAM [ARGUMENTS...]
#   (none)      weston, headless and without a seat, so without a clipboard either
#   --xwayland  the program as an X11 client of weston's own window manager, which publishes
#               no frame extents; weston runs in a window on an X server of its own (Xvfb),
#               as its window manager needs a seat
#   --mutter    GNOME's compositor, nested on an X server of its own, with a private D-Bus
#               session and settings
set -euo pipefail
mode=weston
case "${1:-}" in
--xwayland | --mutter)
  mode=${1#--}
  shift
  if [ -z "${VD_ON_DESKTOP:-}" ]; then
    export VD_ON_DESKTOP=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "--$mode" "$@"
  fi
  ;;
esac
runtime=$(mktemp -d)
chmod 700 "$runtime"
compositor=
cleanup() {
  if [ -n "$compositor" ]; then
    pkill -P "$compositor" 2>/dev/null || true # mutter and its bus, under dbus-run-session
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
socket=vd-test
log=$runtime/compositor.log
case $mode in
weston | xwayland)
  options=(--backend=headless-backend.so)
  [ $mode = weston ] || options=(--backend=x11-backend.so --xwayland)
  weston "${options[@]}" --use-pixman --width=1280 --height=1024 --idle-time=0 \
    --socket=$socket --log="$log" &
  ;;
mutter)
  mkdir -p "$runtime/config"
  # Its own bus, settings in a file of its own, and a 1280 x 1024 monitor.
  GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$runtime/config" \
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1024 \
    dbus-run-session -- mutter --wayland --nested --no-x11 --wayland-display $socket \
    >"$log" 2>&1 </dev/null &
  ;;
esac
compositor=$!
ready() {
  [ -S "$runtime/$socket" ] || return 1
  case $mode in
  xwayland) grep -aq 'xserver listening on display' "$log" ;;
  mutter) grep -aq "Using Wayland display name '$socket'" "$log" ;;
  esac
}
for _ in $(seq 400); do # up to 20 s on a busy machine
  ready && break
  kill -0 "$compositor" 2>/dev/null || break
  sleep 0.05
done
ready || { echo "run_on_wayland: the compositor did not start" >&2; cat "$log" >&2; exit 1; }
if [ $mode = xwayland ]; then
  DISPLAY=$(grep -ao 'xserver listening on display :[0-9]*' "$log" | grep -o ':[0-9]*')
  export DISPLAY QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
else
  export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
  unset DISPLAY
fi
status=0
"$@" || status=$?
[ $status -eq 0 ] || grep -a -i -E 'error|xdg_' "$log" >&2 || true
exit $status
