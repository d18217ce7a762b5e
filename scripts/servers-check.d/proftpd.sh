# proftpd as Debian builds it (modules loaded from its own folder), with its built-in defaults:
# AllowOverwrite off, so a rename cannot replace the picture and the program must delete first.
proftpd_config() { # proftpd_config NAME PORT [EXTRA LINES]
  local dir="$scratch/proftpd-$1" lo=$(( $2 + 1 ))
  mkdir -p "$dir"
  cat <<CONF
ServerType standalone
DefaultServer on
UseIPv6 off
DefaultAddress 127.0.0.1
SocketBindTight on
Port $2
PassivePorts $lo $(( lo + 20 ))
User nobody
Group nogroup
PidFile $dir/pid
ScoreboardFile $dir/scoreboard
DelayTable none
WtmpLog off
TransferLog none
SystemLog $dir/log
ModulePath $root/usr/lib/proftpd
AuthOrder mod_auth_unix.c
DefaultRoot ~
CONF
  shift 2
  printf '%s\n' "$@"
}

proftpd_run() { # proftpd_run NAME PORT [EXTRA LINES]
  proftpd_config "$@" > "$scratch/proftpd-$1.conf"
  start "$2" "$scratch/proftpd-$1.out" "$root/usr/sbin/proftpd" -n -q -c "$scratch/proftpd-$1.conf"
}

port=$(free_port)
proftpd_run plain "$port"
# The gap cannot be closed on this server as set up: the user is told once what to change.
run_check --url "ftp://127.0.0.1:$port" --password "$password" --expect-note "AllowOverwrite on"
expect_refusal --url "127.0.0.1:$port" --password wrong-password \
  --expect-error 'The server said: "530 Login incorrect."'
stop_last

port=$(free_port)
proftpd_run overwrite "$port" "AllowOverwrite on"
run_check --url "ftp://127.0.0.1:$port" --password "$password" --atomic \
  --unexpected-note "AllowOverwrite"
stop_last

port=$(free_port)
proftpd_run tls "$port" "LoadModule mod_tls.c" "TLSEngine on" "TLSRequired on" \
  "TLSRSACertificateFile $scratch/cert.pem" "TLSRSACertificateKeyFile $scratch/key.pem" \
  "AllowOverwrite on"
run_check --url "ftps://127.0.0.1:$port" --password "$password" --atomic
expect_refusal --url "127.0.0.1:$port" --expect-error "SSL/TLS required on the control channel" \
  --expect-error "$(tls_hint "$port")"
stop_last

# mod_sftp offers posix-rename@openssh.com, which replaces in one step. Its host keys: an RSA
# one listed first in known_hosts, as ssh-keyscan tends to write them, and an ECDSA one.
port=$(free_port)
ssh-keygen -q -t rsa -m PEM -N '' -f "$scratch/proftpd-rsa"
ssh-keygen -q -t ecdsa -m PEM -N '' -f "$scratch/proftpd-ecdsa"
for key in rsa ecdsa; do
  echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$scratch/proftpd-$key.pub")"
done > "$scratch/proftpd-known_hosts"
proftpd_run sftp "$port" "LoadModule mod_sftp.c" "SFTPEngine on" "SFTPAuthMethods password" \
  "SFTPHostKey $scratch/proftpd-rsa" "SFTPHostKey $scratch/proftpd-ecdsa" \
  "SFTPLog $scratch/proftpd-sftp/log"
HOME="$scratch/empty-home" run_check --url "sftp://127.0.0.1:$port" --password "$password" \
  --known-hosts "$scratch/proftpd-known_hosts" --atomic --unexpected-note "deleted first"
stop_last
