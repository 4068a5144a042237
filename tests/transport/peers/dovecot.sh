#!/bin/bash
# Starts or stops a throw-away Dovecot on loopback for the transport tests.
#   dovecot.sh start ROOT IMAP_PORT IMAPS_PORT full|reduced   (prints "ready" when both ports answer)
#   dovecot.sh stop ROOT
# Own config (no include of /etc/dovecot), own base_dir, self-signed certificate, passwd-file users
# with invented passwords, Maildir under ROOT. "reduced" hides MOVE, UIDPLUS, LITERAL+, CONDSTORE and
# SPECIAL-USE and offers only LOGIN, and writes a rawlog of what the client sent.
set -eu
cmd=$1; R=$2
D=$R/dovecot
if [ "$cmd" = stop ]; then
  [ -s "$D/run/master.pid" ] && kill -TERM "$(cat "$D/run/master.pid")" 2>/dev/null || true
  exit 0
fi
IMAP_PORT=$3; IMAPS_PORT=$4; MODE=$5
mkdir -p "$R/tls" "$D/run" "$D/state" "$D/log" "$D/mail" "$D/rawlog"
chmod 0755 "$R"
# The mail processes need an unprivileged uid of their own; every Debian has nobody:nogroup, so the
# host's user list stays as it is.
MAIL_USER=nobody; MAIL_GROUP=nogroup
UID_=$(id -u $MAIL_USER); GID_=$(getent group $MAIL_GROUP | cut -d: -f3)
if [ ! -s "$R/tls/cert.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1" -addext "basicConstraints=critical,CA:FALSE" \
    -addext "extendedKeyUsage=serverAuth" -keyout "$R/tls/key.pem" -out "$R/tls/cert.pem" >/dev/null 2>&1
  chmod 0600 "$R/tls/key.pem"
fi
chown $MAIL_USER:$MAIL_GROUP "$D/mail"; chmod 0700 "$D/mail"
# Invented test credentials; the UTF-8 one exercises LOGIN with a literal.
printf '%s\n' 'alice:{PLAIN}alice-pw-1' 'bob:{PLAIN}bob-pw-2' 'carol:{PLAIN}pässwörd-3' > "$D/passwd"
chgrp dovecot "$D/passwd"; chmod 0640 "$D/passwd"
for u in alice bob carol; do mkdir -p "$D/rawlog/$u"; done
chown -R $MAIL_USER:$MAIL_GROUP "$D/rawlog"
if [ "$MODE" = reduced ]; then
  EXTRA="imap_capability = IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE SORT THREAD=REFERENCES MULTIAPPEND UNSELECT CHILDREN NAMESPACE LIST-EXTENDED I18NLEVEL=1 ESEARCH SEARCHRES LIST-STATUS BINARY
auth_mechanisms = plain
protocol imap {
  rawlog_dir = $D/rawlog/%u
}"
  SPECIAL=""
else
  EXTRA="auth_mechanisms = plain login"
  SPECIAL="  mailbox Drafts {
    auto = subscribe
    special_use = \\Drafts
  }
  mailbox Sent {
    auto = subscribe
    special_use = \\Sent
  }
  mailbox Trash {
    auto = subscribe
    special_use = \\Trash
  }
  mailbox Junk {
    auto = subscribe
    special_use = \\Junk
  }
  mailbox Archive {
    auto = subscribe
    special_use = \\Archive
  }"
fi
cat > "$D/dovecot.conf" <<CONF
instance_name = wren-test-$IMAP_PORT
base_dir = $D/run
state_dir = $D/state
log_path = $D/log/dovecot.log
info_log_path = $D/log/dovecot.log
protocols = imap
listen = 127.0.0.1
default_internal_user = dovecot
default_login_user = dovenull
first_valid_uid = $UID_
last_valid_uid = $UID_
first_valid_gid = $GID_
ssl = yes
ssl_cert = <$R/tls/cert.pem
ssl_key = <$R/tls/key.pem
ssl_dh = </usr/share/dovecot/dh.pem
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = yes
auth_failure_delay = 0
imap_idle_notify_interval = 0
$EXTRA
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $D/passwd
}
userdb {
  driver = static
  args = uid=$MAIL_USER gid=$MAIL_GROUP home=$D/mail/%u
}
mail_location = maildir:~/Maildir
namespace inbox {
  inbox = yes
  separator = /
$SPECIAL
}
service imap-login {
  inet_listener imap {
    port = $IMAP_PORT
  }
  inet_listener imaps {
    port = $IMAPS_PORT
    ssl = yes
  }
}
CONF
doveconf -c "$D/dovecot.conf" -n >/dev/null
# Dovecot keeps the caller's stderr open after it daemonises: never let it hold ours.
dovecot -c "$D/dovecot.conf" </dev/null >>"$D/log/stderr.log" 2>&1
i=0
while [ $i -lt 100 ]; do
  if (exec 3<>/dev/tcp/127.0.0.1/$IMAP_PORT) 2>/dev/null; then echo ready; exit 0; fi
  i=$((i+1)); sleep 0.05
done
echo "dovecot did not start" >&2
exit 1
