#pragma once

#include "OutgoingMessage.h"

#include <QList>
#include <QSet>
#include <QString>

// The copies of attached files and pasted pictures that outgoing messages refer to, kept in the data root's
// Outgoing folder until their message has gone or was given up.
namespace StagedCopies {

QString folder(const QString &root);
// Removes the staged copies of `attachments`. Only files directly inside the Outgoing folder are touched:
// a path from a saved record must not delete anything else.
void remove(const QList<Attachment> &attachments, const QString &root);
// Removes every file of the Outgoing folder that none of `outgoing` refers to.
void sweep(const QList<OutgoingMessage> &outgoing, const QString &root);

}
