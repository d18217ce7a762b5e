# vsftpd with Debian's own /etc/vsftpd.conf, changed only where a loopback test must: listen on
# 127.0.0.1 in the foreground, a passive port range, and write_enable (Debian ships it off,
# which refuses every upload). Its umask stays the built-in 077.
vsftpd_config() { # vsftpd_config PORT [EXTRA LINES]
  local lo=$(( $1 + 1 ))
  grep -v -E '^(listen|listen_ipv6|pam_service_name|rsa_cert_file|rsa_private_key_file|ssl_enable)=' \
    "$root/etc/vsftpd.conf"
  cat <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$1
background=NO
write_enable=YES
pasv_min_port=$lo
pasv_max_port=$(( lo + 20 ))
pam_service_name=vsftpd-vdcheck
CONF
  shift
  printf '%s\n' "$@"
}

mkdir -p /var/run/vsftpd/empty
cp "$root/etc/pam.d/vsftpd" /etc/pam.d/vsftpd-vdcheck

port=$(free_port)
vsftpd_config "$port" > "$scratch/vsftpd.conf"
start "$port" "$scratch/vsftpd.log" "$root/usr/sbin/vsftpd" "$scratch/vsftpd.conf"
run_check --url "ftp://127.0.0.1:$port" --password "$password" --atomic
expect_refusal --url "127.0.0.1:$port" --password wrong-password \
  --expect-error 'The server said: "530 Login incorrect."'
stop_last

port=$(free_port)
vsftpd_config "$port" ssl_enable=YES "rsa_cert_file=$scratch/cert.pem" \
  "rsa_private_key_file=$scratch/key.pem" > "$scratch/vsftpd-tls.conf"
start "$port" "$scratch/vsftpd-tls.log" "$root/usr/sbin/vsftpd" "$scratch/vsftpd-tls.conf"
run_check --url "ftps://127.0.0.1:$port" --password "$password" --atomic
expect_refusal --url "127.0.0.1:$port" --expect-error "Non-anonymous sessions must use encryption" \
  --expect-error "$(tls_hint "$port")"
stop_last
