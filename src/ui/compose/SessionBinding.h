#pragma once

#include "ComposerSession.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A helper of a composer window's view bound to the window's session: it reads the composer through
// it and, on each change of the composer, tells its view only of the values that moved. A letter
// typed in the subject would otherwise have the view convert the whole quote again and remake every
// chip, losing the keyboard's place on one.
class SessionBinding : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ComposerSession *session READ session WRITE setSession NOTIFY sessionChanged)

public:
    explicit SessionBinding(QObject *parent = nullptr);

    ComposerSession *session() const { return m_session; }
    void setSession(ComposerSession *session);
    // The composer while it is open; null before the session is set and after the composer left.
    std::shared_ptr<ComposerModel> model() const;

signals:
    void sessionChanged();

protected:
    // Reads the composer again and announces what differs from what the view was last told.
    virtual void refresh() = 0;
    // Keeps `now` as what the view was told, announcing it with `changed` when it differs.
    template <typename T, typename Helper>
    void announce(T &told, T now, void (Helper::*changed)())
    {
        if (told == now)
            return;
        told = std::move(now);
        (static_cast<Helper *>(this)->*changed)();
    }

private:
    QPointer<ComposerSession> m_session;
    QMetaObject::Connection m_follow;
};
