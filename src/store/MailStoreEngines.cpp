#include "AsyncLock.h"
#include "MailStore.h"
#include "TestModes.h"
#include "Timestamp.h"

#include <QTimer>

std::shared_ptr<AccountEngine> MailStore::engine(const QString &accountID)
{
    if (TestModes::any() || !m_engineFactory)
        return nullptr;
    const Account *found = account(accountID);
    if (!found || found->isDemo)
        return nullptr;
    if (auto existing = m_engines.value(accountID))
        return existing;
    std::shared_ptr<AccountEngine> made = m_engineFactory(accountID, *this);
    if (!made)
        return nullptr;
    QHash<QString, std::shared_ptr<AccountEngine>> engines = m_engines;
    engines.insert(accountID, made);
    setEngines(std::move(engines));
    return made;
}

std::shared_ptr<AsyncLock> MailStore::actionQueue(const QString &accountID)
{
    std::shared_ptr<AsyncLock> &queue = m_actionQueues[accountID];
    if (!queue)
        queue = std::make_shared<AsyncLock>();
    return queue;
}

void MailStore::startEngines()
{
    if (TestModes::any())
        return;
    for (const Account &account : m_accounts) {
        if (account.isDemo)
            continue;
        if (auto made = engine(account.id))
            made->start();
    }
    // Messages that fell due while the application was closed go at the first tick.
    startOutbox();
}

void MailStore::reconnect(const QString &accountID)
{
    if (auto old = m_engines.value(accountID)) {
        old->stop();
        QHash<QString, std::shared_ptr<AccountEngine>> engines = m_engines;
        engines.remove(accountID);
        setEngines(std::move(engines));
    }
    QSet<QString> needing = m_accountsNeedingSignIn;
    needing.remove(accountID);
    setAccountsNeedingSignIn(std::move(needing));
    QHash<QString, SyncStatus> states = m_syncState;
    states.insert(accountID, SyncStatus{SyncStatus::Phase::connecting, std::nullopt, false});
    setSyncState(std::move(states));
    if (auto made = engine(accountID))
        made->start();
}

void MailStore::moveFailed(const AccountEngine::LocalMove &move)
{
    MessageTable messages = m_messages;
    QSet<QString> pending = m_pendingLocalIDs;
    for (const QString &id : move.placeholderIDs) {
        messages.remove(id);
        pending.remove(id);
    }
    for (const MessageSummary &original : move.originals)
        messages.insert(original.id, original);
    setMessages(std::move(messages));
    setPendingLocalIDs(std::move(pending));
    scheduleSave();
}

namespace {

// Holds the engine for the length of its pass; the store may drop it meanwhile.
QCoro::Task<void> runPass(std::shared_ptr<AccountEngine> engine)
{
    co_await engine->syncOnce({}, false);
}

} // namespace

void MailStore::checkMail(bool quiet)
{
    bool anyReal = false;
    for (const Account &account : m_accounts) {
        if (account.isDemo)
            continue;
        anyReal = true;
        if (auto made = engine(account.id))
            runPass(made);
    }
    if (anyReal || quiet)
        return;
    QHash<QString, double> updated = m_lastUpdated;
    updated.insert(u"inbox"_qs, Timestamp::now());
    setLastUpdated(std::move(updated));
    showToast(u"Sample mail is up to date"_qs, u"refresh"_qs, std::nullopt, 2);
}

void MailStore::newMailArrived(const QList<MessageSummary> &messages)
{
    const QList<MessageSummary> kept = divertBlocked(messages);
    if (!kept.isEmpty())
        emit newMail(kept);
    // Also with nothing kept: the code list and the badge follow the mail that moved.
    announceArrivals(kept);
}
