#include "MailStore.h"

QList<MailStore::Contact> MailStore::contacts() const
{
    return m_contactBook.contacts({m_dataRev, m_lookupsRev}, [this] {
        buildLookups();
        return ContactBook::Source{
            m_messages, [this](const MessageSummary &message) { return roleIn(m_roleTable, message) != FolderRole::spam; },
            ownAddresses()};
    });
}

QList<MailAddress> MailStore::suggestions(const QString &text, int limit) const
{
    return ContactBook::suggestions(contacts(), text, limit);
}
