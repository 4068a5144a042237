/*
 * Snapshots a store for reading elsewhere: the constructor copies its settings, messages, body
 * revisions, labels, VIPs, clock and calendar, and takes the bodies, accounts and role function
 * from the caller.
 */
#include "MailStoreCopy.h"

MailStoreCopy::MailStoreCopy(const MailStoreView &store, QHash<QString, MessageBody> bodies, QList<Account> accounts,
                             std::function<FolderRole(const MessageSummary &)> role)
    : m_settings(store.settings()), m_messages(store.messages()), m_bodies(std::move(bodies)),
      m_bodyRevisions(store.heldBodyRevisions()), m_labels(store.labels()), m_accounts(std::move(accounts)),
      m_vips(store.vips()), m_role(std::move(role)), m_now(store.now()), m_calendar(store.calendar())
{
}

const MessageBody *MailStoreCopy::body(const QString &id) const
{
    const auto found = m_bodies.constFind(id);
    // Points into this copy's own table, so the pointer stays valid as long as the copy does.
    return found == m_bodies.cend() ? nullptr : &*found;
}

const Account *MailStoreCopy::account(QStringView id) const
{
    for (const Account &candidate : m_accounts) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}
