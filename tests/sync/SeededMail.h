#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Invented messages from a seed, varied the way real mailboxes are: charsets and encoded subjects,
// attachments, replies in threads, messages without Message-ID, list mail with one-click
// unsubscribe, sign-in codes. The same seed gives the same bytes.
namespace SeededMail {

// `count` messages dated from `newest` backwards, one hour apart; `tag` goes into every subject.
QList<QByteArray> messages(quint32 seed, int count, const QString &tag, double newest);

} // namespace SeededMail
