#pragma once

#include "MessageSummary.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>

// Which messages each sender sent, which copies share an account and Message-ID, and which messages
// each conversation (thread key) holds, so that a change to one message finds the few others it affects
// without a scan.
struct MessageIndex {
    // A set: a sender's mail runs to thousands of messages, each removal finds its own at once.
    QHash<QString, QSet<QString>> bySender;
    QHash<std::pair<QString, QString>, QList<QString>> copies;
    QHash<QString, QList<QString>> threads;

    void add(const MessageSummary &message);
    void remove(const MessageSummary &message);
    // Whether the two have the same entries here: a change of read state, flags or labels leaves the index
    // as it is, which saves a click two hash look-ups per map.
    static bool sameEntries(const MessageSummary &a, const MessageSummary &b);
};
