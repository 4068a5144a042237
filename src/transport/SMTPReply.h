#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One SMTP reply (RFC 5321 section 4.2), built line by line: "250-" continues it, "250 " or a bare
// code ends it.
struct SMTPReply {
    int code = 0;
    QStringList lines;

    // Takes one line without its CR LF and says whether the reply is complete. Throws a MailError
    // (protocol error) for a line that does not start with a three-digit code.
    bool add(const QByteArray &line);
    // The text of every line, joined by spaces.
    QString text() const;
};
