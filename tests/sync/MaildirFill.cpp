/*
 * Fills a Dovecot mailbox straight on disk. doveadm creates and opens the folder and gives its
 * Maildir path, then count generated messages are written into cur/ as files owned by the owner of
 * cur/, with file times set to their dates. Returns an empty QString on success, or a message
 * naming the first failure.
 */
#include "MaildirFill.h"

#include "LoopbackPeers.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace MaildirFill {

QByteArray message(int n, const QString &tag, double date)
{
    const QByteArray number = QByteArray::number(n);
    const QByteArray t = tag.toUtf8();
    // The C locale keeps day and month names in English, as mail Date headers need.
    const QByteArray when = QLocale::c()
                                .toString(QDateTime::fromSecsSinceEpoch(qint64(date), Qt::UTC),
                                          u"ddd, dd MMM yyyy HH:mm:ss"_qs)
                                .toLatin1()
                            + " +0000";
    // Each message has a numbered sender, subject and Message-ID built from n and the tag, and a
    // body padded with 300 x characters.
    return "From: Sender " + number + " <sender" + number + "@example.test>\r\nTo: user@example.test\r\nSubject: "
        + t + " message " + number + "\r\nDate: " + when + "\r\nMessage-ID: <" + number + '.' + t
        + "@fill.example.test>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nNumber " + number
        + " of the " + t + " folder, with a few lines of text.\r\n" + QByteArray(300, 'x') + "\r\n";
}

QString fill(const DovecotPeer &peer, const QString &user, const QString &folder, int count, const QString &tag,
             double newest)
{
    peer.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, user, folder});
    // Dovecot makes the Maildir at its first look.
    if (peer.doveadm({u"mailbox"_qs, u"status"_qs, u"-u"_qs, user, u"messages"_qs, folder}) != 0)
        return u"doveadm could not open "_qs + folder;
    QByteArray path;
    if (peer.doveadm({u"mailbox"_qs, u"path"_qs, u"-u"_qs, user, folder}, {}, &path) != 0)
        return u"doveadm gave no path for "_qs + folder;
    const QByteArray cur = path.trimmed() + "/cur/";
    // The files belong to the user the peer runs its mail processes as: the owner of cur/.
    struct stat owner;
    if (::stat(cur.constData(), &owner) != 0)
        return u"no Maildir at "_qs + QString::fromLocal8Bit(cur);
    for (int n = 1; n <= count; ++n) {
        // Dates go back one minute per message from the newest: with count 5, n = 1 is 240 seconds
        // before newest and n = 5 is newest itself.
        const double date = newest - 60.0 * (count - n);
        const QByteArray bytes = message(n, tag, date);
        // Zero-padded, so the name order Dovecot numbers by is the order of n.
        const QByteArray name = cur + "1700000000.M" + QByteArray::number(n).rightJustified(7, '0') + "P1.fill:2,"
            + (n % 3 == 0 ? "S" : "");
        // Every third message carries the Maildir S flag and so is stored as seen. O_EXCL makes an
        // existing name fail, so a second fill of the same folder with overlapping numbers returns
        // an error.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return u"could not write "_qs + QString::fromLocal8Bit(name);
        // The file's time is the message's INTERNALDATE.
        const struct timeval times[2] = {{time_t(date), 0}, {time_t(date), 0}};
        // A short write, a failed chown or a failed futimes stops the fill, after the file is
        // closed.
        const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()
            && ::fchown(fd, owner.st_uid, owner.st_gid) == 0 && ::futimes(fd, times) == 0;
        ::close(fd);
        if (!ok)
            return u"could not write "_qs + QString::fromLocal8Bit(name);
    }
    return {};
}

} // namespace MaildirFill
