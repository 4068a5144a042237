#pragma once

#include "SidebarRowData.h"

#include <QList>

class MailStore;

// The account rail's column from the store: All Inboxes with the unread mail of the accounts it
// gathers, the tools the settings offer, a divider, one tile per account of the current workspace
// and the add-account button. Keys start with "app:".
namespace AccountRailRows {

// The side of an account tile: smaller as more accounts must fit.
double tileSize(qsizetype accounts);
QList<SidebarRowData> build(const MailStore &store);

} // namespace AccountRailRows
