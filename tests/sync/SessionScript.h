#pragma once

#include <QString>
#include <QStringList>

// The rows of one scripted IMAP session (see ScriptedPeer), with the client's tags counted as it
// numbers its commands.
struct SessionScript {
    explicit SessionScript(const QString &greeting);

    // The next command's tag: P0001, P0002, ...
    QString next();
    // One command (matched whole, or by its beginning with `prefix`), the untagged lines that
    // answer it and its tagged OK.
    void exchange(const QString &command, const QStringList &untagged, bool prefix = false);

    QStringList rows;
    int tag = 0;
};
