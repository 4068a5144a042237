#pragma once

#include <QString>

// The letters an avatar shows when there is no picture ("Ada Lovelace" gives "AL", "Solo" "SO").
// The reader's initials badge uses the same rule.
namespace AvatarInitials {

QString of(const QString &name, const QString &email);

// The key an avatar's colour is picked by: the address when it is not empty, else the name.
QString colourKey(const QString &name, const QString &email);

} // namespace AvatarInitials
