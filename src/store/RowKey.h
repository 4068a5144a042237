#pragma once

#include "MessageSummary.h"

// What places a row among the others besides its head's id.
struct RowKey {
    bool pinned = false;
    double date = 0;

    static RowKey of(const MessageSummary &message) { return RowKey{message.pinned, message.date}; }
    friend bool operator==(const RowKey &, const RowKey &) = default;
};
