/*
 * Collects SMTP reply lines into one reply, keeping the last line's code and each line's text
 * after the code and its separator.
 */
#include "SMTPReply.h"

#include "MailError.h"

bool SMTPReply::add(const QByteArray &bytes)
{
    if (bytes.size() > maxLineBytes)
        throw MailError::protocolError(u"reply line too long"_qs);
    if (lines.size() >= maxLines)
        throw MailError::protocolError(u"reply of too many lines"_qs);
    const QString line = QString::fromUtf8(bytes);
    bool ok = false;
    // The isDigit checks reject what toInt alone would accept, such as "+25".
    const int lineCode = line.size() > 2 ? line.left(3).toInt(&ok) : 0;
    if (!ok || !line[0].isDigit() || !line[1].isDigit() || !line[2].isDigit())
        throw MailError::protocolError(line);
    lines.append(line.mid(4));
    code = lineCode;
    // Ends on "250 " or a bare "250"; "250-" or any other fourth character continues the reply.
    return line.size() == 3 || line[3] == u' ';
}

QString SMTPReply::text() const
{
    return lines.join(u' ');
}
