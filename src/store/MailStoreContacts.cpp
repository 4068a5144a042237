#include "MailStore.h"

QList<MailStore::Contact> MailStore::contacts() const
{
    return m_contactBook.contacts({m_messages, contactLookups()});
}

std::optional<MailStore::Contact> MailStore::contact(const QString &key) const
{
    return m_contactBook.contact(key, {m_messages, contactLookups()});
}

ContactBook::Lookups MailStore::contactLookups() const
{
    ContactBook::Lookups lookups{ownAddresses(), {}};
    const Membership::RoleTable &roles = m_membership.roles();
    for (auto account = roles.cbegin(); account != roles.cend(); ++account) {
        for (auto folder = account->cbegin(); folder != account->cend(); ++folder) {
            if (folder.value() == FolderRole::spam)
                lookups.spam.insert({account.key(), folder.key()});
        }
    }
    return lookups;
}

void MailStore::followContacts(const MessageSummary *before, const MessageSummary *after)
{
    if (m_contactBook.following())
        m_contactBook.follow(before, after, contactLookups());
}
