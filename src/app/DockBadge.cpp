#include "DockBadge.h"

#include <QDBusMessage>
#include <QVariantMap>

DockBadge::DockBadge(QDBusConnection bus, QString appUri) : m_bus(std::move(bus)), m_appUri(std::move(appUri)) {}

void DockBadge::show(int count)
{
    count = std::max(count, 0);
    if (m_shown == count || !m_bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(objectPath, interface, u"Update"_qs);
    // The docks read "count" as a 64-bit integer (x) and hide the badge on "count-visible" false.
    update << m_appUri
           << QVariantMap{{u"count"_qs, QVariant::fromValue(qint64(count))}, {u"count-visible"_qs, count > 0}};
    if (m_bus.send(update))
        m_shown = count;
}
