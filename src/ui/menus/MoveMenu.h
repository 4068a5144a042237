#pragma once

#include "DropItem.h"

#include <QList>
#include <QString>

class MailStore;

// The folders messages can be moved to by name: first those of the messages' own accounts, then
// every other real account behind one "Another Account" submenu, so mail can change accounts too.
namespace MoveMenu {

// Reads the store and changes nothing. Each folder row moves exactly `ids` (the store widens them to
// conversations), also ids the store does not know.
QList<DropItem> items(const QList<QString> &ids, MailStore &store);

} // namespace MoveMenu
