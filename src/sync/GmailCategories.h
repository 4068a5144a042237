#pragma once

#include "IMAPClient.h"
#include "InboxCategory.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// Gmail's own inbox tabs, asked through its X-GM-RAW search extension: which UIDs of a range sit
// in Promotions, Social, Updates or Forums. A UID no search finds is Primary for the callers.
namespace GmailCategories {

// One UID SEARCH per tab, in the order the table is read (a later tab wins a UID found twice).
QStringList commands(const QString &range);

// The table from the pipelined answers to commands(). Nothing when any search was refused: a
// missing tab would silently turn its mail Primary.
std::optional<QHash<quint32, InboxCategory>> read(const QList<IMAPClient::PipelineResult> &results);

// The four searches sent together in the folder selected on `client`; nothing when the connection
// failed or a search was refused. Never throws.
QCoro::Task<std::optional<QHash<quint32, InboxCategory>>> of(std::shared_ptr<IMAPClient> client, QString range);

} // namespace GmailCategories
