#!/usr/bin/env bash
# Runs inside a fresh Debian 12 root (scripts/package-check): installs the package with apt
# as a user would, runs both programs from their installed places, removes the package and
# looks for anything it left behind.
# Usage: check-installed.sh PACKAGE.deb
set -euo pipefail
deb=$1
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
step() { printf '\n== %s\n' "$*"; }
fail() { echo "check-installed: $*" >&2; exit 1; }

step "apt-get install $deb"
apt-get update -qq
apt-get install -y -q "$deb" >/tmp/install.log || { cat /tmp/install.log; fail "install failed"; }
grep -E '^(The following NEW packages|Need to get)' -A0 /tmp/install.log || true
dpkg-query -W -f='${Depends}\n' vuestrel-divo
dpkg -L vuestrel-divo | sort >/tmp/owned
for exe in /usr/bin/vuestrellite /usr/bin/vuestrel-capture /usr/bin/vuestrel-timelapse; do
  [ -x "$exe" ] || fail "$exe missing"
  if ldd "$exe" | grep -q 'not found'; then ldd "$exe"; fail "$exe lacks a library"; fi
done
for file in /usr/share/vuestrel-divo/camera.wav /usr/share/vuestrel-divo/smile.wav \
  /usr/share/applications/vuestrel-divo.desktop /usr/lib/systemd/user/vuestrel-capture.service \
  /usr/lib/systemd/user/vuestrel-capture@.service \
  /usr/share/man/man1/vuestrellite.1.gz /usr/share/man/man1/vuestrel-capture.1.gz \
  /usr/share/man/man1/vuestrel-timelapse.1.gz \
  /usr/share/bash-completion/completions/vuestrel-capture \
  /usr/share/metainfo/com.example.vuestreldivo.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/vuestrel-divo.png; do
  [ -s "$file" ] || fail "$file missing"
done
echo "installed: $(wc -l </tmp/owned) paths"
# The font the window's layout is drawn for came with it.
[ -s /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf ] ||
  fail "Liberation Sans was not installed with the package"

useradd -m tester
data=/home/tester/.local/share/Vuestrel-Divo
as_tester() { runuser -u tester -- env HOME=/home/tester "$@"; }

# Only what the package pulled is installed at this point: the command must run on it.
step "vuestrel-capture as a user, test pattern"
as_tester env VUESTREL_VIDEO=test vuestrel-capture --no-upload | tee /tmp/capture.log
grep -q 'Image captured$' /tmp/capture.log || fail "no capture"
for file in vuestrellite.jpg vuestrellite.htm camera.wav smile.wav; do
  [ -s "$data/$file" ] || fail "$data/$file missing"
done
cmp "$data/camera.wav" /usr/share/vuestrel-divo/camera.wav || fail "sound not taken from the package"
head -c 3 "$data/vuestrellite.jpg" | od -An -tx1 | grep -q 'ff d8 ff' || fail "not a JPEG"

# No user manager runs in this root, so the template's own command line is run for two
# instances, as systemd would expand it: both at once, each in its own folder, and a second
# copy of one refused.
step "two profiles from vuestrel-capture@.service's command line"
apt-get install -y -q --no-install-recommends systemd >/dev/null
unit=/usr/lib/systemd/user/vuestrel-capture@.service
mkdir -p /tmp/units /tmp/runtime && chmod 700 /tmp/runtime
cp "$unit" /tmp/units/vuestrel-capture@garden.service
XDG_RUNTIME_DIR=/tmp/runtime systemd-analyze --user --man=no verify \
  /tmp/units/vuestrel-capture@garden.service || fail "the template unit does not verify"
exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
# setpriv, unlike runuser, stays no parent of its own: the signal reaches the command, as
# systemd's does.
instance() { # NAME: becomes the unit's command for instance NAME, run as the user
  local line=${exec_line//%i/$1}
  VUESTREL_EVERY=1 VUESTREL_LIVE= eval "set -- $line"
  exec setpriv --reuid=tester --regid=tester --init-groups \
    env HOME=/home/tester VUESTREL_VIDEO=test "$@" --no-upload
}
before=$(md5sum <"$data/vuestrellite.jpg")
(instance garden) >/tmp/garden.log 2>&1 &
garden=$!
(instance door) >/tmp/door.log 2>&1 &
door=$!
for name in garden door; do
  for _ in $(seq 100); do [ -s "$data/profiles/$name/vuestrellite.jpg" ] && break; sleep 0.1; done
  [ -s "$data/profiles/$name/vuestrellite.jpg" ] || { cat /tmp/$name.log; fail "$name wrote no picture"; }
  grep -q "Profile \"$name\" has no settings yet" /tmp/$name.log || fail "$name: no first-run line"
done
status=0
(instance garden) >/tmp/again.log 2>&1 || status=$?
[ "$status" = 1 ] && grep -q 'The profile "garden" is in use by vuestrel-capture' /tmp/again.log ||
  { cat /tmp/again.log; fail "a second garden was not refused (status $status)"; }
kill -TERM "$garden" "$door"
wait "$garden" || fail "garden ended with $?"
wait "$door" || fail "door ended with $?"
[ "$(md5sum <"$data/vuestrellite.jpg")" = "$before" ] || fail "a profile wrote the default's picture"
echo "garden and door ran side by side: $(ls "$data/profiles" | tr '\n' ' ')"

step "vuestrel-capture as root writes nothing beside itself"
VUESTREL_VIDEO=test vuestrel-capture --no-upload >/dev/null
[ -s /root/.local/share/Vuestrel-Divo/vuestrellite.jpg ] || fail "root's picture missing"

step "vuestrellite as a user under Xvfb, Capture clicked"
apt-get install -y -q --no-install-recommends xvfb xauth xdotool >/dev/null
rm -f "$data/vuestrellite.jpg"
mkdir -p /home/tester/.config/Vuestrel-Divo
printf '[Settings]\nEnableFTP=0\n' >/home/tester/.config/Vuestrel-Divo/Vuestrel-Divo.ini
chown -R tester: /home/tester/.config
cat >/tmp/window.sh <<'WINDOW'
set -eu
VUESTREL_VIDEO=test vuestrellite >/tmp/window.log 2>&1 &
app=$!
for _ in $(seq 100); do
  w=$(xdotool search --onlyvisible --name '^Vuestrel-Divo$' 2>/dev/null | head -1) && [ -n "$w" ] && break
  sleep 0.1
done
[ -n "${w:-}" ] || { echo "no window"; exit 1; }
sleep 1
xdotool mousemove --window "$w" 188 165 click 1   # the Capture button
for _ in $(seq 50); do [ -s "$HOME/.local/share/Vuestrel-Divo/vuestrellite.jpg" ] && break; sleep 0.1; done
kill "$app"
WINDOW
as_tester xvfb-run -a -s "-screen 0 1280x1024x24" bash /tmp/window.sh || { cat /tmp/window.log; fail "window"; }
for file in vuestrellite.jpg Patchwell.dat vuestrellite.ver; do
  [ -s "$data/$file" ] || { cat /tmp/window.log; fail "the window left no $file"; }
done
echo "window captured: $(stat -c %s "$data/vuestrellite.jpg") bytes"
# root could write into /usr/bin; the updater files must still go to root's own folder.
HOME=/root xvfb-run -a -s "-screen 0 1280x1024x24" bash /tmp/window.sh || fail "window as root"
[ -s /root/.local/share/Vuestrel-Divo/Patchwell.dat ] || fail "root's updater files missing"
[ "$(ls /usr/bin | grep -ci -e patchwell -e '\.ver$' -e '\.jpg$' -e '\.htm$')" = 0 ] ||
  fail "the window wrote into /usr/bin"

step "apt-get remove vuestrel-divo"
apt-get remove -y -q vuestrel-divo >/dev/null
left=$(while read -r path; do [ -d "$path" ] || [ ! -e "$path" ] || echo "$path"; done </tmp/owned)
[ -z "$left" ] || fail "left after removal: $left"
stray=$(find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /home -o -path /root \
  -o -path /tmp -o -path /var/lib/dpkg -o -path /var/cache -o -path /var/log \) -prune \
  -o \( -iname '*vuestrel*' -o -iname 'patchwell*' \) -print)
[ -z "$stray" ] || fail "left after removal: $stray"
echo "removed: nothing of the package is left"
