#pragma once

#include "Account.h"
#include "Folder.h"
#include "MessageSummary.h"
#include "SavedState.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Small invented records for the store tests; every address is at a reserved example domain.
namespace StoreFixtures {

Account account(const QString &id, const QString &email = u"noor@fixture.example"_qs);
Folder folder(const QString &accountID, const QString &rawPath, FolderRole role);
MessageSummary message(const QString &accountID, const QString &rawPath, std::uint32_t uid, double date);
// A state with one account, one label, one local-meta entry and one activity entry.
SavedState state();
// The same state for a store of real accounts only: the sample mailbox off and the code rules current.
SavedState realState();
QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace StoreFixtures
