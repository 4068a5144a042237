#include "MailStore.h"
#include "MailStoreWiring.h"

void MailStore::unsubscribe(const QString &id)
{
    const auto found = m_messages.constFind(id);
    if (found == m_messages.cend())
        return;
    const MessageSummary message = *found;
    m_unsubscriber.unsubscribe(message, account(message.accountID));
}

template <>
Unsubscriber::Outlet MailStore::outletOf<Unsubscriber>()
{
    return {[this](const QString &title, const QString &detail) {
                m_activityLog.log({.kind = ActivityItem::Kind::unsubscribed, .title = title, .detail = detail});
            },
            [this](const QString &message, const QString &icon, double seconds) {
                m_toastSlot.show(message, icon, std::nullopt, seconds, {});
            },
            [this](const QString &accountID) { return m_engineRoster.engine(accountID); }};
}
