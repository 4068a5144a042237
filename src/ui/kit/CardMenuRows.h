#pragma once

#include "DropItem.h"

#include <QList>
#include <QVariantList>

// Drop-down rows built in C++ handed to a QML menu: each row becomes a plain object (as the kit's
// DropMenu reads them) carrying its position, and the chosen position runs the C++ row's action.
// The rows of the last opening are kept, so a choice runs what that opening showed.
class CardMenuRows {
public:
    // The rows as plain objects: title, detail, kind, icon | symbol | swatch, checked, enabled, children,
    // and "path", the positions from the top level down.
    QVariantList script(QList<DropItem> rows);
    // Runs the action of the row at `path`; false when no such action row exists.
    bool choose(const QList<int> &path) const;

private:
    QList<DropItem> m_rows;
};
