#pragma once

#include "MessageSummary.h"

#include <QList>

// Messages newest first (equal dates by id), taken one at a time from a heap: a search that stops at its first
// few matches orders only the messages it looks at, not the whole mailbox.
class NewestFirst {
public:
    explicit NewestFirst(const QList<const MessageSummary *> &messages);
    // The next message, or null after the last.
    const MessageSummary *next();

private:
    using Entry = std::pair<double, const MessageSummary *>;
    static bool older(const Entry &a, const Entry &b);
    QList<Entry> m_heap;
    QList<Entry>::iterator m_end;
};
