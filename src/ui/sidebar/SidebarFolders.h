#pragma once

#include "Folder.h"

#include <QList>

// Which folders of an account the sidebar lists, in display order: the first folder of each of
// inbox, sent, drafts, archive, spam and trash, then the custom folders by lower-cased path. The
// roles all, flagged and snoozed are never listed; `selectable` is not looked at.
namespace SidebarFolders {

QList<Folder> listed(const QList<Folder> &folders);
// Orders lower-cased paths by the Unicode scalar values of their composed (NFC) forms, with no
// locale collation: UTF-16 order would put U+E000..U+FFFF after the supplementary planes.
bool pathBefore(const QString &a, const QString &b);

} // namespace SidebarFolders
