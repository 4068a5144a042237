#include "MailStore.h"

QList<MailStore::Contact> MailStore::contacts() const
{
    return m_contactBook.contacts({m_dataRev, m_lookupsRev}, [this] {
        return ContactBook::Source{
            m_messages, [&roles = m_membership.roles()](const MessageSummary &message) {
                return Membership::roleIn(roles, message) != FolderRole::spam;
            },
            ownAddresses()};
    });
}
