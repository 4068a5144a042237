#!/bin/bash
# Starts or stops a throw-away Dovecot whose oauth2 passdb checks XOAUTH2 bearer tokens against the
# OAuth test server's introspection endpoint.
#   dovecot-oauth2.sh start ROOT IMAP_PORT INTROSPECTION_URL   (prints "ready" when the port answers)
#   dovecot-oauth2.sh stop ROOT
# Own config (no include of /etc/dovecot), own base_dir, plain IMAP on 127.0.0.1 only (Dovecot counts a
# loopback client as secure), Maildir under ROOT. Needs root (to run the mail processes as nobody) and dovecot-imapd.
set -eu
cmd=$1; R=$2
D=$R/dovecot
if [ "$cmd" = stop ]; then
  [ -s "$D/run/master.pid" ] && kill -TERM "$(cat "$D/run/master.pid")" 2>/dev/null || true
  exit 0
fi
IMAP_PORT=$3; INTROSPECTION=$4
command -v dovecot >/dev/null || { echo "dovecot is not installed (Debian: dovecot-imapd)"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "needs root for the mail user"; exit 77; }
mkdir -p "$D/run" "$D/state" "$D/log" "$D/mail"
chmod 0755 "$R"
# The mail processes need an unprivileged uid of their own; every Debian has nobody:nogroup, so the
# host's user list stays as it is.
MAIL_USER=nobody; MAIL_GROUP=nogroup
UID_=$(id -u $MAIL_USER); GID_=$(getent group $MAIL_GROUP | cut -d: -f3)
chown $MAIL_USER:$MAIL_GROUP "$D/mail"; chmod 0700 "$D/mail"
cat > "$D/oauth2.conf.ext" <<CONF
introspection_mode = post
introspection_url = $INTROSPECTION
username_attribute = username
active_attribute = active
active_value = true
timeout_msecs = 5000
CONF
cat > "$D/dovecot.conf" <<CONF
instance_name = wren-oauth2-$IMAP_PORT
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
ssl = no
auth_mechanisms = xoauth2 oauthbearer
auth_failure_delay = 0
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
passdb {
  driver = oauth2
  mechanisms = xoauth2 oauthbearer
  args = $D/oauth2.conf.ext
}
userdb {
  driver = static
  args = uid=$MAIL_USER gid=$MAIL_GROUP home=$D/mail/%u
}
mail_location = maildir:~/Maildir
namespace inbox {
  inbox = yes
  separator = /
}
service imap-login {
  inet_listener imap {
    port = $IMAP_PORT
  }
  inet_listener imaps {
    port = 0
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
echo "dovecot did not answer on $IMAP_PORT"; exit 1
