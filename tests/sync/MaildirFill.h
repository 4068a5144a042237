#pragma once

#include <QByteArray>
#include <QString>

class DovecotPeer;

// Fills a folder of a Dovecot peer's user with thousands of generated messages in about a second:
// the files go straight into the folder's Maildir, where as many APPENDs or doveadm saves would
// take minutes. Dovecot gives them UIDs in file-name order at its next look at the folder.
namespace MaildirFill {

// Message `n` of a filled folder: small plain text, Message-ID <n.tag@fill.example.test>.
QByteArray message(int n, const QString &tag, double date);

// Writes messages 1 to `count` into `folder` of `user` (made first when missing), dated a minute
// apart up to `newest`, every third one read. Empty when done, else what failed.
QString fill(const DovecotPeer &peer, const QString &user, const QString &folder, int count, const QString &tag,
             double newest);

} // namespace MaildirFill
