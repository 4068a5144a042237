#pragma once

#include "MessageSummary.h"
#include "MessageTable.h"

#include <QList>

#include <optional>

// A single change made while a warm-up runs, made again on its result when that is taken over.
struct HeldChange {
    std::optional<MessageSummary> before;
    std::optional<MessageSummary> after;

    // Puts the records the held changes replaced back into the table, newest change first, so the table is
    // again the one the warm-up read.
    static void restore(MessageTable &table, const QList<HeldChange> &held)
    {
        for (auto change = held.crbegin(); change != held.crend(); ++change) {
            if (change->before)
                table.insert(change->before->id, *change->before);
            else
                table.remove(change->after->id);
        }
    }
};
