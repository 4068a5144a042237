#pragma once

#include "SidebarRowData.h"

#include <QList>
#include <QString>
#include <QStringList>

class MailStore;

// What messages dropped on a sidebar row do. A drag from the message list carries the message ids
// as plain text, one per line; nothing else of a drop is read, so a dropped URL or file is never
// opened or attached.
namespace SidebarDrop {

// The ids of the text items split at line feeds, empty pieces skipped, in order.
QList<QString> decode(const QStringList &items);
// The decoded ids that name a stored message (duplicates kept), handed to the row's action: the
// row's label with a "Labelled N" toast, a star, a move to the row's folder or to the inbox, archive
// or spam of each message's own account, or the trash. Rows of views that are not places (sent,
// drafts, VIPs, smart boxes...) take nothing. Returns how many ids were kept.
qsizetype apply(MailStore &store, const SidebarRowData &row, const QStringList &items);

} // namespace SidebarDrop
