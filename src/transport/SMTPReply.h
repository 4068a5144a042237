#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One SMTP reply (RFC 5321 section 4.2), built line by line: "250-" continues it, "250 " or a bare
// code ends it.
struct SMTPReply {
    // RFC 5321 section 4.5.3.1.5 allows 512 bytes a reply line; servers write longer texts, but a
    // line of kilobytes, or a reply of more lines than any extension list, is a peer filling memory.
    static constexpr qsizetype maxLineBytes = 4096;
    static constexpr qsizetype maxLines = 500;

    int code = 0;
    QStringList lines;

    // Takes one line without its CR LF and says whether the reply is complete. Throws a MailError
    // (protocol error) for a line that does not start with a three-digit code, and for a line past
    // maxLines or longer than maxLineBytes.
    bool add(const QByteArray &line);
    // The text of every line, joined by spaces.
    QString text() const;
};
