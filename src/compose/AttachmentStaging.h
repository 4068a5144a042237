#pragma once

#include "Attachment.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <variant>

// Turns a file or folder the user attaches into an attachment: a copy of its own in the Outgoing folder, so
// the user may move or delete the original before the message goes. A folder travels as a ZIP archive.
namespace AttachmentStaging {

// The attachment, or the sentence saying why there is none. The sentence is empty for a path that no longer
// exists or a file that could not be copied, which the composer passes over without a word.
using Staged = std::variant<Attachment, QString>;

// Does the copying and archiving on a worker thread.
QCoro::Task<Staged> stage(QString path, QString outgoingFolder);
// The same, blocking the calling thread.
Staged stageNow(const QString &path, const QString &outgoingFolder);
// stageNow on a worker thread.
QFuture<Staged> onWorker(const QString &path, const QString &outgoingFolder);

}
