#pragma once

#include <QString>
#include <QStringList>

class MailStoreView;

// The text checks that reply and message drafting share, and the fixed sentences of mailbox actions:
// pure functions of their arguments (and the store for the messages named).
namespace AIReplyText {

// True unless the instruction names exactly one weekday and the draft names another, or none, or more.
bool keepsRequestedDay(const QString &draft, const QString &instruction);
// A short note that only asks to greet someone.
bool isGreetingNote(const QString &note);
// Removes a closing formula and the user's name from the end of a drafted text.
QString stripSignOff(const QString &text, const QStringList &names);
// Without a first line "Subject: …" and the blank lines after it; models add one although told not to.
QString withoutSubjectLine(const QString &answer);
// The confirmation of a mailbox action ("archive", "mark_read", "star", "trash") or of a search,
// naming the senders of the messages with these ids.
QString factualReply(const QString &action, const QStringList &ids, const MailStoreView &store);

} // namespace AIReplyText
