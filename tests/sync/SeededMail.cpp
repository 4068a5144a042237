/*
 * Builds each message header by header from one QRandomGenerator seeded once, so the same
 * arguments draw the same sequence and give the same bytes. Each message uses a draw for its
 * shape, one for its sender, and, for shape 5 only, one for its code, so later draws depend on
 * earlier shapes.
 */
#include "SeededMail.h"

#include "MailDate.h"

#include <QRandomGenerator>

namespace SeededMail {

QList<QByteArray> messages(quint32 seed, int count, const QString &tag, double newest)
{
    QRandomGenerator random(seed);
    static const QStringList senders{u"Ann Lee <ann@example.test>"_qs, u"\"Bø, Ola\" <ola@example.test>"_qs,
                                     u"news@list.example.test"_qs, u"=?UTF-8?B?SsO8cmdlbg==?= <jurgen@example.test>"_qs};
    QList<QByteArray> out;
    QByteArray previousID;
    for (int i = 0; i < count; ++i) {
        // Shape 0 is plain text with a Message-ID; 1 drops the Message-ID; 2 replies to the
        // message before; 3 adds one-click unsubscribe; 4 is a Latin-1 multipart with a PDF; 5
        // carries a sign-in code.
        const int shape = int(random.bounded(6));
        // Tag, seed and index together keep IDs distinct across fills and seeds.
        const QByteArray id = QStringLiteral("<%1.%2.%3@seed.example.test>").arg(tag).arg(seed).arg(i).toUtf8();
        QByteArray m;
        m += "From: " + senders[int(random.bounded(senders.size()))].toUtf8() + "\r\n";
        m += "To: alice@example.test\r\n";
        // Message i is dated i hours before `newest`: i = 2 gives newest − 7200 s.
        m += "Date: " + MailDate::rfc2822(newest - 3600.0 * i).toUtf8() + "\r\n";
        if (shape != 1)
            m += "Message-ID: " + id + "\r\n";
        // Message 0 has no predecessor, so a first message of shape 2 gets no reply headers; a
        // predecessor of shape 1 still lends its ID, which no header then carries.
        if (shape == 2 && !previousID.isEmpty())
            m += "In-Reply-To: " + previousID + "\r\nReferences: " + previousID + "\r\n";
        if (shape == 3)
            m += "List-Unsubscribe: <https://list.example.test/u/" + QByteArray::number(i)
                 + ">\r\nList-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n";
        m += "MIME-Version: 1.0\r\n";
        QByteArray subject = QStringLiteral("%1 message %2").arg(tag).arg(i).toUtf8();
        if (shape == 4) {
            // QByteArray::replace works in place, so the encoded word holds underscores where the
            // subject had spaces.
            m += "Subject: =?ISO-8859-1?Q?" + subject.replace(' ', '_') + "_caf=E9?=\r\n";
            m += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\r\n\r\n";
            m += "--b" + QByteArray::number(i) + "\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n\r\nSee the attached file, caf=E9.\r\n";
            m += "--b" + QByteArray::number(i) + "\r\nContent-Type: application/pdf; name=\"r.pdf\"\r\n"
                 "Content-Disposition: attachment; filename=\"r.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                 "JVBERi0xLjQKJcOkw7zDtsOfCg==\r\n";
            m += "--b" + QByteArray::number(i) + "--\r\n";
        } else {
            m += "Subject: " + subject + "\r\n";
            m += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
            // bounded(899999) yields 0 to 899998, so the code always has six digits, 100000 to
            // 999998.
            if (shape == 5)
                m += "Your sign-in code is " + QByteArray::number(100000 + random.bounded(899999)) + ".\r\n";
            else
                m += "Hello from the seeded mailbox, line " + QByteArray::number(i) + ". Grüße.\r\n";
        }
        previousID = id;
        out.append(m);
    }
    return out;
}

} // namespace SeededMail
