// Message bodies and raw sources are the MessageBodies part's; the store hands it what it reads.

#include "MailStore.h"

MessageBodies::Outlet MailStore::bodiesOutlet()
{
    return {
        [this]() -> const MessageTable & { return m_messages; },
        [this]() -> Persistence & { return *m_persistence; },
        [this](const QString &accountID) { return engine(accountID); },
        [this](const MessageSummary &message) { return role(message); },
        [this]() -> const QList<ListItem> & { return listItems(); },
        [this] { return focusedID(); },
        [this](const MessageSummary &message) { setMessage(message); },
        [this](const QString &message, const QString &icon, double seconds) {
            showToast(message, icon, std::nullopt, seconds);
        },
        [this] { announce(Property::bodies); },
        [this] { announce(Property::loadingBodies); }};
}

void MailStore::loadBody(const QString &id, bool force)
{
    m_messageBodies.load(id, force);
}

QCoro::Task<std::optional<MessageBody>> MailStore::ensureBody(QString id)
{
    return m_messageBodies.ensure(std::move(id));
}

void MailStore::prefetchNeighbours(const QString &id)
{
    m_messageBodies.prefetchNeighbours(id);
}

QStringList MailStore::prefetchCandidates(const QString &accountID, int limit) const
{
    return m_messageBodies.prefetchCandidates(accountID, limit);
}

void MailStore::storePrefetched(const MessageBody &body, const QByteArray &raw, const QString &id,
                                const QString &preview)
{
    m_messageBodies.storePrefetched(body, raw, id, preview);
}

std::optional<QByteArray> MailStore::rawSource(const QString &id)
{
    return m_messageBodies.rawSource(id);
}

bool MailStore::rawSourceOnServer(const QString &id)
{
    return m_messageBodies.rawSourceOnServer(id);
}

QCoro::Task<std::optional<QByteArray>> MailStore::fetchRawSource(QPointer<MailStore> store, QString id)
{
    return store->m_messageBodies.fetchRawSource(std::move(id));
}
