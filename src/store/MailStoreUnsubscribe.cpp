#include "MailStore.h"

void MailStore::unsubscribe(const QString &id)
{
    const auto found = m_messages.constFind(id);
    if (found == m_messages.cend())
        return;
    const MessageSummary message = *found;
    m_unsubscriber.unsubscribe(message, account(message.accountID));
}
