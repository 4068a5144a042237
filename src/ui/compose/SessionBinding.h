#pragma once

#include "ComposerSession.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A helper of a composer window's view bound to the window's session: it reads the composer through
// it and tells its view of every change of the composer.
class SessionBinding : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ComposerSession *session READ session WRITE setSession NOTIFY changed)

public:
    explicit SessionBinding(QObject *parent = nullptr);

    ComposerSession *session() const { return m_session; }
    void setSession(ComposerSession *session);
    // The composer while it is open; null before the session is set and after the composer left.
    std::shared_ptr<ComposerModel> model() const;

signals:
    // The session or anything of its composer changed.
    void changed();

private:
    QPointer<ComposerSession> m_session;
    QMetaObject::Connection m_follow;
};
