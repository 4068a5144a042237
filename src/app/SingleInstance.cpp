/*
 * Claims the well-known name on the session bus, with no queueing and no replacement. The winner
 * exports its scriptable Activate slot, which re-emits as activationRequested; a loser calls
 * Activate on the owner.
 */
#include "SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

SingleInstance::SingleInstance(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus)) {}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Claim::noBus;
    const auto reply = m_bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                                          QDBusConnectionInterface::DontAllowReplacement);
    // An invalid reply and a name that is already taken both fall through to the hand-over path.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
        return Claim::first;
    }
    const QDBusMessage activate = QDBusMessage::createMethodCall(serviceName, objectPath,
                                                                 u"org.wrenfield.Wrenfield.Application"_qs,
                                                                 u"Activate"_qs);
    // Waits up to 5000 ms for the owner to answer; the reply is not examined.
    m_bus.call(activate, QDBus::Block, 5000);
    return Claim::handedOver;
}

void SingleInstance::Activate()
{
    emit activationRequested();
}
