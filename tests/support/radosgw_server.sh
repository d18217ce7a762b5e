#!/usr/bin/env bash
# A throwaway Ceph object gateway on 127.0.0.1 for the tests: one monitor, one OSD that keeps
# its data in memory, and radosgw with one user.
#   radosgw_server.sh start DIR PORT ACCESS_KEY SECRET_KEY   prints "ready" once it answers
#   radosgw_server.sh stop DIR                               stops what start left running
#   radosgw_server.sh elsewhere DIR BUCKET                   moves a bucket to another zonegroup
set -euo pipefail

stop() {
  local dir=$1 pid
  for name in client osd mon; do
    [ -f "$dir/$name.pid" ] || continue
    pid=$(cat "$dir/$name.pid")
    kill "$pid" 2>/dev/null || true
  done
  for name in client osd mon; do
    [ -f "$dir/$name.pid" ] || continue
    pid=$(cat "$dir/$name.pid")
    for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/$name.pid"
  done
}

write_config() {
  local dir=$1 port=$2 fsid=$3 monport=$4
  cat > "$dir/ceph.conf" <<CONF
[global]
fsid = $fsid
mon host = v2:127.0.0.1:$monport
# Every daemon on loopback only: without a cluster address of its own the OSD binds its
# cluster and heartbeat ports on every address.
public addr = 127.0.0.1
cluster addr = 127.0.0.1
public network = 127.0.0.0/8
cluster network = 127.0.0.0/8
ms bind ipv4 = true
ms bind ipv6 = false
auth cluster required = cephx
auth service required = cephx
auth client required = cephx
keyring = $dir/\$name.keyring
run dir = $dir/run
admin socket = $dir/run/\$name.asok
log file = $dir/log/\$name.log
pid file = $dir/\$type.pid
osd pool default size = 1
osd pool default min size = 1
osd pool default pg num = 8
osd pool default pgp num = 8
osd pool default pg autoscale mode = off
mon allow pool size one = true
mon max pg per osd = 1000
osd crush chooseleaf type = 0
mon data = $dir/mon/\$name
osd data = $dir/osd/\$name
[osd.0]
osd objectstore = memstore
memstore device bytes = 268435456
[client.rgw.t]
rgw frontends = beast endpoint=127.0.0.1:$port
rgw data = $dir/rgw
CONF
}

start() {
  local dir=$1 port=$2 access=$3 secret=$4
  local fsid uuid monport=$((port + 1))
  fsid=$(cat /proc/sys/kernel/random/uuid)
  uuid=$(cat /proc/sys/kernel/random/uuid)
  mkdir -p "$dir/run" "$dir/log" "$dir/mon/mon.a" "$dir/osd/osd.0" "$dir/rgw"
  write_config "$dir" "$port" "$fsid" "$monport"
  export CEPH_CONF=$dir/ceph.conf
  ceph-authtool --create-keyring "$dir/mon..keyring" --gen-key -n mon. --cap mon 'allow *' >/dev/null
  ceph-authtool --create-keyring "$dir/client.admin.keyring" --gen-key -n client.admin \
    --cap mon 'allow *' --cap osd 'allow *' --cap mgr 'allow *' >/dev/null
  ceph-authtool "$dir/mon..keyring" --import-keyring "$dir/client.admin.keyring" >/dev/null
  cp "$dir/mon..keyring" "$dir/mon.a.keyring"
  monmaptool --create --fsid "$fsid" --addv a "[v2:127.0.0.1:$monport]" "$dir/monmap" >/dev/null
  ceph-mon --mkfs -i a --monmap "$dir/monmap" --keyring "$dir/mon..keyring"
  ceph-mon -i a
  local id
  id=$(ceph osd new "$uuid")
  ceph-osd -i "$id" --mkfs --mkkey --no-mon-config --osd-uuid "$uuid" 2>/dev/null
  ceph auth add "osd.$id" osd 'allow *' mon 'allow profile osd' -i "$dir/osd.$id.keyring" 2>/dev/null
  ceph-osd -i "$id"
  ceph auth get-or-create client.rgw.t mon 'allow rw' osd 'allow rwx' > "$dir/client.rgw.t.keyring"
  radosgw -n client.rgw.t
  for _ in $(seq 600); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
  done
  radosgw-admin user create --uid=test --display-name=test --access-key="$access" \
    --secret-key="$secret" >/dev/null
  echo ready
}

# A bucket of another zonegroup (another region, in AWS's words): the gateway answers every
# request for it with 301, as AWS does for a bucket in another region.
elsewhere() {
  local dir=$1 bucket=$2 id
  export CEPH_CONF=$dir/ceph.conf
  id=$(radosgw-admin bucket stats --bucket="$bucket" 2>/dev/null | sed -n 's/^    "id": "\(.*\)",$/\1/p')
  [ -n "$id" ] || { echo "no bucket $bucket" >&2; exit 1; }
  radosgw-admin metadata get "bucket.instance:$bucket:$id" 2>/dev/null \
    | sed 's/"zonegroup": "[^"]*"/"zonegroup": "another-zonegroup"/' > "$dir/elsewhere.json"
  radosgw-admin metadata put "bucket.instance:$bucket:$id" < "$dir/elsewhere.json" 2>/dev/null
}

case ${1:-} in
  start) start "$2" "$3" "$4" "$5" ;;
  stop) stop "$2" ;;
  elsewhere) elsewhere "$2" "$3" ;;
  *) echo "usage: $0 start DIR PORT ACCESS SECRET | stop DIR | elsewhere DIR BUCKET" >&2; exit 2 ;;
esac
