/*
 * Builds Unsubscriber's callbacks: one logs an unsubscribed activity, one shows a toast with no
 * action, and one looks up an account's engine.
 */
#include "MailStore.h"
#include "MailStoreWiring.h"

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
