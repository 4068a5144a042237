#pragma once

#include "Account.h"
#include "FetchItem.h"
#include "Folder.h"
#include "MessageSummary.h"

#include <QSet>
#include <QString>

#include <optional>

// The list record of one message, built from its summary FETCH answer alone (headers, the first
// bytes of text, body structure, flags), without downloading the body.
namespace FetchSummary {

// Nothing when the answer carries no usable UID. `knownSenders` decides the new-sender mark; `now`
// bounds the needs-reply window and stands in for a missing date.
std::optional<MessageSummary> summary(const FetchItem &item, const Folder &folder, const Account &account,
                                      const QSet<QString> &knownSenders, double now);

// The store's id of the message `uid` of a folder: account, raw path and UID, joined by U+0001.
QString messageID(const QString &accountID, const QString &rawPath, quint32 uid);

} // namespace FetchSummary
