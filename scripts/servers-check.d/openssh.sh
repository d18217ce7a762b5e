# OpenSSH's sshd and sftp-server with password and key logins. known_hosts lists the server's
# RSA key first, as ssh-keyscan usually writes it; OpenSSH 9 no longer signs with ssh-rsa.
mkdir -p /run/sshd "$scratch/empty-home" "$scratch/client-home/.ssh"
ssh-keygen -q -t rsa -N '' -f "$scratch/sshd-rsa"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/sshd-ed25519"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/sshd-other"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/agent-key"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/client-home/.ssh/id_ed25519"
install -d -o "$user" -g "$user" -m 700 "$home/.ssh"
cat "$scratch/agent-key.pub" "$scratch/client-home/.ssh/id_ed25519.pub" > "$home/.ssh/authorized_keys"
chown "$user:" "$home/.ssh/authorized_keys"
chmod 600 "$home/.ssh/authorized_keys"

port=$(free_port)
for key in rsa ed25519; do
  echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$scratch/sshd-$key.pub")"
done > "$scratch/ssh-known_hosts"
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$scratch/sshd-other.pub")" > "$scratch/ssh-changed"
cat > "$scratch/sshd_config" <<CONF
ListenAddress 127.0.0.1
HostKey $scratch/sshd-rsa
HostKey $scratch/sshd-ed25519
PidFile none
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AllowUsers $user
Subsystem sftp /usr/lib/openssh/sftp-server
LogLevel VERBOSE
CONF
start "$port" "$scratch/sshd.log" /usr/sbin/sshd -D -e -f "$scratch/sshd_config" -p "$port"
url="sftp://127.0.0.1:$port"
known=(--known-hosts "$scratch/ssh-known_hosts")

(unset SSH_AUTH_SOCK; HOME="$scratch/empty-home" run_check --url "$url" --password "$password" \
  "${known[@]}" --atomic --expect-note "with the password")

# An agent and a stored password that is no longer right: the agent goes first, so the server
# never logs a failed password.
eval "$(ssh-agent -s -a "$scratch/agent.sock")" >/dev/null
pids+=("$SSH_AGENT_PID")
ssh-add -q "$scratch/agent-key"
before=$(grep -c "Failed password" "$scratch/sshd.log" || true)
HOME="$scratch/client-home" run_check --url "$url" --password "stale-password" "${known[@]}" \
  --atomic --expect-note "with a key from the SSH agent"
after=$(grep -c "Failed password" "$scratch/sshd.log" || true)
if [ "$after" -eq "$before" ]; then
  echo "PASS the server logged no failed password"
else
  echo "FAIL the server logged $((after - before)) failed password(s)"
  failed=$((failed + 1))
fi
unset SSH_AUTH_SOCK

HOME="$scratch/client-home" run_check --url "$url" --password "stale-password" "${known[@]}" \
  --atomic --expect-note "with the key ~/.ssh/id_ed25519"

HOME="$scratch/client-home" expect_refusal --url "$url" --known-hosts "$scratch/ssh-changed" \
  --expect-error "has changed" \
  --expect-error "ssh-keygen -R '[127.0.0.1]:$port' -f $scratch/ssh-changed" \
  --expect-error "ssh-keyscan -t ed25519,ecdsa -p $port 127.0.0.1"
stop_last
