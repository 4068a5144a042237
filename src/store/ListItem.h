#pragma once

#include "MailAddress.h"
#include "MessageSummary.h"

#include <QList>
#include <QString>

// One row of the message list: a conversation under its newest message, or a single message.
struct ListItem {
    MessageSummary message;
    int count = 1;
    bool unreadInThread = false;
    // The distinct senders of the row's messages, in the order they were met.
    QList<MailAddress> participants;
    bool lastFromMe = false;

    const QString &id() const { return message.id; }

    friend bool operator==(const ListItem &, const ListItem &) = default;
};

// Its members move by plain copy of bytes, so a row put into or taken out of a long list shifts the rows after
// it in one block instead of moving each.
Q_DECLARE_TYPEINFO(ListItem, Q_RELOCATABLE_TYPE);

size_t qHash(const ListItem &item, size_t seed = 0);
