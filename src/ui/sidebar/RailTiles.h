#pragma once

#include "SidebarRowData.h"

#include <QList>

class MailStore;

// The collapsed sidebar's tiles from the store, top to bottom: the unified mailboxes, the accounts
// and the add-account button, the everyday folders, smart boxes, labels, smart folders and tools,
// with a divider between groups. Keys start with "rail:", apart from the sidebar's own rows.
namespace RailTiles {

// Emphasised (white on blue) badges.
inline const QColor strongBadge{0, 122, 255};

QList<SidebarRowData> build(const MailStore &store);

// Pieces the account rail shares: a divider, the add-account button, a tool's tile (lit while the
// window shows that tool), each under the key given.
SidebarRowData divider(const QString &key);
SidebarRowData addAccount(const QString &key);
SidebarRowData tool(const MailStore &store, RailSection section, const QString &key);

} // namespace RailTiles
