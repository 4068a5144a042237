// What new-mail arrival (the Arrivals part holds its rules) reaches in the store.

#include "MailStore.h"
#include "MailStoreWiring.h"

template <>
Arrivals::Outlet MailStore::outletOf<Arrivals>()
{
    return {
        [this]() -> const AppSettings & { return m_settings; },
        [this] { return m_clock; },
        [this]() -> const MessageTable & { return m_messages; },
        [this](const QString &id) { return body(id); },
        [this](const QString &id) { return m_messageBodies.ensure(id); },
        [this](const MessageSummary &message) { return m_lists.tab(message); },
        [this](const QList<MessageSummary> &arrived) { return m_organiser.divertBlocked(arrived); },
        [this](const QList<MessageSummary> &kept) { emit newMail(kept); },
        [this](ActivityItem::Kind kind, const QString &title, const QString &detail) {
            m_activityLog.log(kind, title, detail);
        },
        [this] {
            m_upkeep.rebuildCodes();
            updateDockBadge();
        },
        m_reach};
}
