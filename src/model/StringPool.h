#pragma once

#include "MailAddress.h"
#include "MessageSummary.h"

#include <QList>
#include <QSet>
#include <QString>

// Hands out one shared copy of each distinct value it is given, for the short values that recur across an
// account's summaries: account and folder ids, addresses and names, recipient lists, labels. Message-IDs and
// subjects are left as read: most are distinct, and pooling them cost the load more time than they saved
// memory. A pool is used by one thread at a time; what it hands out are ordinary implicitly shared values.
class StringPool {
public:
    void share(QString &value);
    void share(QList<QString> &values);
    void share(MailAddress &address);
    void share(QList<MailAddress> &addresses);
    // The summary reads the same.
    void share(MessageSummary &message);

private:
    template <typename T>
    void shareList(QSet<QList<T>> &lists, QList<T> &values);

    QSet<QString> m_strings;
    // Whole lists too: most messages of an account are addressed to the same few recipients.
    QSet<QList<QString>> m_stringLists;
    QSet<QList<MailAddress>> m_addressLists;
};
