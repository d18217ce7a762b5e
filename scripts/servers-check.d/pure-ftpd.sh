# pure-ftpd with system users, as its Debian wrapper starts it, plus -x (no writing of dot-files,
# a common hardening) and then --tls=2 (TLS required). It logs to syslog only.
pureftpd_run() { # pureftpd_run PORT [OPTIONS]
  local lo=$(( $1 + 1 ))
  start "$1" "$scratch/pure-ftpd-$1.out" "$root/usr/sbin/pure-ftpd" -S "127.0.0.1,$1" -4 -l unix \
    -E -u 100 -H -p "$lo:$(( lo + 20 ))" -P 127.0.0.1 "${@:2}"
}

port=$(free_port)
pureftpd_run "$port" -x
run_check --url "ftp://127.0.0.1:$port" --password "$password" --atomic
expect_refusal --url "127.0.0.1:$port" --password wrong-password \
  --expect-error 'The server said: "530 Login authentication failed"'
stop_last

port=$(free_port)
pureftpd_run "$port" --tls=2 -2 "$scratch/pure-ftpd.pem"
run_check --url "ftps://127.0.0.1:$port" --password "$password" --atomic
expect_refusal --url "127.0.0.1:$port" --expect-error "cleartext" --expect-error "$(tls_hint "$port")"
stop_last
