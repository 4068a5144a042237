#pragma once

#include "IconElement.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Icon names to drawable elements. Safe from any thread: one lock covers look-up, parsing and the
// cache, which only grows (bounded by the number of distinct names asked for).
namespace IconLibrary {

// Large-set names drawn with a custom drawing instead.
const QHash<QString, QString> &alias();

// The elements of a name, in drawing order; empty for a name in neither table.
QList<IconElement> elements(const QString &name);

// One source line "kind|fill|stroke|width|opacity|data"; none when it cannot be drawn.
std::optional<IconElement> parseLine(const QString &line);

// Every name that draws something: the large set, the custom set and the aliases.
QStringList names();

} // namespace IconLibrary
