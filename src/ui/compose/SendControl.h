#pragma once

#include "ComposerSession.h"
#include "DropItem.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The composer's send control: Send, and the Send Later menu of the snooze presets (each sending at
// its time as worked out when the menu opened) and, for a reply, Send and Archive. Every path sends
// through the session, which asks about a forgotten attachment.
class SendControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ComposerSession *session READ session WRITE setSession NOTIFY sessionChanged)

public:
    explicit SendControl(QObject *parent = nullptr);

    ComposerSession *session() const { return m_session; }
    void setSession(ComposerSession *session);

    // The Send Later menu's rows at this moment, as maps (kind, title, detail, icon) in menu order;
    // `choose` runs the row of that index.
    Q_INVOKABLE QVariantList rows();
    Q_INVOKABLE void choose(int index);

    // The rows themselves, as `rows` last built them.
    const QList<DropItem> &items() const { return m_items; }

signals:
    void sessionChanged();

private:
    QPointer<ComposerSession> m_session;
    QList<DropItem> m_items;
};
