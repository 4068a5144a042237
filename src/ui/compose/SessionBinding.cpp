/*
 * Follows the session's composerChanged with the subclass's refresh, moving that one connection to
 * each new session.
 */
#include "SessionBinding.h"

#include "ComposerSession.h"

SessionBinding::SessionBinding(QObject *parent) : QObject(parent) {}

void SessionBinding::setSession(ComposerSession *session)
{
    if (m_session == session)
        return;
    disconnect(m_follow);
    m_session = session;
    if (session)
        m_follow = connect(session, &ComposerSession::composerChanged, this, &SessionBinding::refresh);
    emit sessionChanged();
    // The view reads the new session at once, without waiting for a composer change.
    refresh();
}

std::shared_ptr<ComposerModel> SessionBinding::model() const
{
    return m_session ? m_session->model() : nullptr;
}
