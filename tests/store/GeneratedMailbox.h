#pragma once

#include "MailStore.h"

#include <QList>
#include <QString>

// A large mailbox made from a seed, for comparing the store with the reference and for timing it: six
// accounts with every folder role, an override, a capitalised override that must be ignored, a doubled
// raw path and an account without a folder list; mail with threads, copies in two folders, equal dates,
// snoozes, codes, labels and blocked senders.
namespace GeneratedMailbox {

constexpr int accountCount = 6;
extern const QList<QString> folderPaths;

QString accountID(int index);
QString senderAddress(int index);
void fill(MailStore &store, quint32 seed, int messages);

} // namespace GeneratedMailbox
