#pragma once

#include "MailAddress.h"
#include "MailStore.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The round pictures of the VIPs above the VIPs mailbox: a click narrows the mailbox to one person, a
// second click on the same one widens it again.
class VIPStrip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    // { vip, name, label, chosen } per VIP, in the order they were added.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)

public:
    explicit VIPStrip(MailStore &store, QObject *parent = nullptr);

    QVariantList chips() const;
    Q_INVOKABLE void click(const QString &vip);
    Q_INVOKABLE void remove(const QString &vip);

signals:
    void chipsChanged();

private:
    // The contact whose lower-cased address is the stored VIP text, else the bare address.
    MailAddress address(const QString &vip) const;

    MailStore &m_store;
    // The chips last announced: most changes of the mail leave every VIP's name as it was.
    QVariantList m_announced;
};
