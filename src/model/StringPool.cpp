/*
 * Swaps each value for an equal copy the pool already holds. Addresses and summaries are handled
 * field by field, and lists are matched whole before their elements are pooled.
 */
#include "StringPool.h"

namespace {

// Keeps the first copy seen: a new value joins the pool, and a repeat is replaced by the pooled
// one.
template <typename T>
void shareWhole(QSet<T> &pool, T &value)
{
    const auto known = pool.constFind(value);
    if (known == pool.cend())
        pool.insert(value);
    else
        value = *known;
}

} // namespace

template <typename T>
void StringPool::shareList(QSet<QList<T>> &lists, QList<T> &values)
{
    // Empty lists are left as they are and never pooled.
    if (values.isEmpty())
        return;
    const auto known = lists.constFind(values);
    if (known != lists.cend()) {
        values = *known;
        return;
    }
    // Elements are pooled before the list is stored, so a later equal list that reuses this one
    // also shares its elements.
    for (T &value : values)
        share(value);
    lists.insert(values);
}

void StringPool::share(QString &value)
{
    // Empty strings hold no storage; a null one stays null.
    if (!value.isEmpty())
        shareWhole(m_strings, value);
}

void StringPool::share(QList<QString> &values)
{
    shareList(m_stringLists, values);
}

void StringPool::share(MailAddress &address)
{
    share(address.name);
    share(address.email);
}

void StringPool::share(QList<MailAddress> &addresses)
{
    shareList(m_addressLists, addresses);
}

void StringPool::share(MessageSummary &message)
{
    share(message.accountID);
    share(message.folderRawPath);
    share(message.from);
    share(message.to);
    share(message.cc);
    share(message.bcc);
    share(message.replyTo);
    share(message.labelIDs);
    share(message.gmailLabels);
}
