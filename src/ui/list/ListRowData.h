#pragma once

#include "ListItem.h"

#include <QString>

// One row as the list view shows it: the store's row and what the pane decides about it.
struct ListRowData {
    struct Flags {
        // The heading of the day group the row belongs to. Neighbouring groups never share a heading, so
        // the heading alone tells the view where a new group starts.
        QString section;
        bool selected = false;
        bool separator = true;

        friend bool operator==(const Flags &, const Flags &) = default;
    };

    ListItem item;
    Flags flags;

    const QString &id() const { return item.message.id; }

    friend bool operator==(const ListRowData &, const ListRowData &) = default;
};
