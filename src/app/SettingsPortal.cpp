/*
 * Thin helpers over the session bus for the portal's Settings interface. One subscribes a slot to
 * SettingChanged, one sends an asynchronous Read and hands back its reply, and one strips the
 * nested variants that either path delivers.
 */
#include "SettingsPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

QVariant SettingsPortal::unwrapped(QVariant value)
{
    // Loops instead of unwrapping once, so any depth of nesting ends in the plain value.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool SettingsPortal::watchChanges(QObject *receiver, const char *slot)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    bus.connect(service, path, interface, u"SettingChanged"_qs, receiver, slot);
    return true;
}

void SettingsPortal::read(const QString &group, const QString &key, QObject *context,
                          std::function<void(const QVariant &)> take)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Read"_qs);
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, take = std::move(take)] {
        // An error reply calls nothing, so the receiver keeps its earlier value.
        watcher->deleteLater();
        const QDBusPendingReply<QVariant> reply = *watcher;
        if (!reply.isError())
            take(unwrapped(reply.value()));
    });
}
