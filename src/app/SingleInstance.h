#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// One running application per user: the first process owns a name on the session bus; a later one
// asks it to bring its window "main" forward and then leaves.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.wrenfield.Wrenfield.Application")

public:
    static inline const QString serviceName = u"org.wrenfield.Wrenfield"_qs;
    static inline const QString objectPath = u"/org/wrenfield/Wrenfield"_qs;

    explicit SingleInstance(QDBusConnection bus, QObject *parent = nullptr);

    enum class Claim {
        // This process owns the name and answers Activate.
        first,
        // Another process owns it and was asked to come forward.
        handedOver,
        // No session bus: the process runs on its own.
        noBus,
    };
    Claim claim();

public slots:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Activate();

signals:
    void activationRequested();

private:
    QDBusConnection m_bus;
};
