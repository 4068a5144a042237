// Message bodies and raw sources are the MessageBodies part's; the store hands it what it reads.

#include "MailStore.h"
#include "MailStoreWiring.h"

template <>
MessageBodies::Outlet MailStore::outletOf<MessageBodies>()
{
    return {
        [this]() -> const MessageTable & { return m_messages; },
        [this]() -> Persistence & { return *m_persistence; },
        [this](const QString &accountID) { return m_engineRoster.engine(accountID); },
        [this](const MessageSummary &message) { return role(message); },
        [this]() -> const QList<ListItem> & { return listItems(); },
        [this] { return focusedID(); },
        [this](const MessageSummary &message) { setMessage(message); },
        [this](const QString &message, const QString &icon, double seconds) {
            showToast(message, icon, std::nullopt, seconds);
        },
        [this] { announce(Property::bodies); },
        [this] { announce(Property::loadingBodies); }};
}
