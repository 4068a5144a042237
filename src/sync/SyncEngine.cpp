/*
 * Runs one account's synchronisation on the main thread: start() launches a poll loop and an IDLE
 * loop, each with its own stop token and holding the engine only weakly, and stop() throws every
 * switch and hands the open connections to a detached sign-out. syncOnce() serialises passes with
 * m_syncing, folds requests that arrive meanwhile into m_inboxAgain or m_foldersAgain, and replays
 * them as one follow-up pass. A pass is retried at most twice, with a renewed secret when asked.
 * setError() turns a failure into the account's status, the store's sign-in set and, on a first
 * sign-out, an activity entry.
 */
#include "SyncEngine.h"

#include "CredentialStore.h"
#include "Keychain.h"
#include "MailError.h"
#include "OAuthError.h"
#include "SyncStatus.h"
#include "SyncTiming.h"

#include <QScopeGuard>

#include <algorithm>

// m_actionQueue reads m_accountID rather than the moved-from parameter, which works only because
// m_accountID is declared before m_actionQueue.
SyncEngine::SyncEngine(QString accountID, MailStore &store, SecretSource secrets)
    : m_accountID(std::move(accountID)), m_store(store), m_secrets(std::move(secrets)),
      m_actionQueue(store.engineRoster().actionQueue(m_accountID))
{
    // Starts the engine's own clock, so monotonic() counts seconds from construction.
    m_clock.start();
}

SyncEngine::~SyncEngine() = default;

std::shared_ptr<AccountEngine> SyncEngine::make(const QString &accountID, MailStore &store)
{
    // No SecretSource is passed, so secret() falls back to the credential store.
    return std::make_shared<SyncEngine>(accountID, store);
}

// ---- lifecycle ---------------------------------------------------------------------------------

void SyncEngine::start()
{
    // A restarted engine gets a fresh engine switch; otherwise checkStopped() and syncOnce() would
    // still treat it as stopped.
    if (m_engineStop->stopped())
        m_engineStop = std::make_shared<StopToken>();
    // The previous poll loop is stopped before its task is replaced, so it ends at its next check
    // instead of polling alongside the new one.
    if (m_loopStop)
        m_loopStop->stop();
    m_loopStop = std::make_shared<StopToken>();
    // weak_from_this() is empty unless a shared_ptr owns the engine; the loop then only sleeps and
    // never runs a pass.
    m_loop.emplace(pollLoop(weak_from_this(), m_loopStop));
    startIdle();
}

void SyncEngine::startIdle()
{
    if (m_idleStop)
        m_idleStop->stop();
    m_idleStop = std::make_shared<StopToken>();
    m_idleLoop.emplace(idleLoop(weak_from_this(), m_idleStop));
}

void SyncEngine::stop()
{
    // Switches are thrown before the loop tasks are dropped, so passes and sleeps in flight end at
    // their next await.
    for (const auto &token : {m_loopStop, m_idleStop, m_engineStop, m_backfillStop})
        if (token)
            token->stop();
    // The backfill run closes its own connection on its way out, and clears its switch then.
    m_loop.reset();
    m_idleLoop.reset();
    QList<std::shared_ptr<IMAPClient>> open;
    // Actions asked of this engine still run, before any of its successor's: the last one closes
    // the action connection.
    const std::shared_ptr<IMAPClient> action = m_actionsOpen == 0 ? m_actionClient : nullptr;
    for (const auto &client : {m_client, action, m_idleClient})
        if (client)
            open.append(client);
    m_client.reset();
    if (action)
        m_actionClient.reset();
    m_idleClient.reset();
    m_idleReady = false;
    if (!open.isEmpty())
        closeAll(open, m_closing);
}

namespace {

// A process-wide count of closeAll() runs, shared by every engine; it is a plain int with no
// locking.
int &signOutsRunning()
{
    static int count = 0;
    return count;
}

} // namespace

bool SyncEngine::anyClosing()
{
    return signOutsRunning() > 0;
}

QCoro::Task<void> SyncEngine::closeAll(QList<std::shared_ptr<IMAPClient>> clients, std::shared_ptr<int> closing)
{
    ++*closing;
    ++signOutsRunning();
    // The guard lowers both counts even when a disconnect throws or the coroutine is destroyed
    // early.
    const auto ended = qScopeGuard([closing] {
        --*closing;
        --signOutsRunning();
    });
    for (const auto &client : clients)
        co_await client->disconnect();
}

double SyncEngine::monotonic() const
{
    // A test clock replaces the elapsed timer; for example, 1500 ms elapsed gives 1.5 seconds.
    return clock ? clock() : double(m_clock.elapsed()) / 1000.0;
}

void SyncEngine::checkStopped() const
{
    if (m_engineStop->stopped())
        throw MailError::cancelled();
}

// ---- the poll loop -----------------------------------------------------------------------------

QCoro::Task<void> SyncEngine::pollLoop(std::weak_ptr<SyncEngine> weak, std::shared_ptr<StopToken> stop)
{
    while (!stop->stopped()) {
        // An engine that is gone makes no passes and looks again after the default interval.
        double interval = 2 * 60;
        // A gone engine leaves the default sleep and interval in place, so the loop waits 120
        // seconds and looks again.
        Timing::Sleep sleep = &StopToken::sleep;
        if (std::shared_ptr<SyncEngine> self = weak.lock()) {
            sleep = self->timing.sleep;
            // No folders and not inbox-only asks for a whole pass.
            co_await self->syncOnce({}, false);
            if (stop->stopped())
                co_return;
            const Account *account = self->m_store.account(self->m_accountID);
            // A negative interval from an old state file polls as often as 0 does.
            interval = std::max<qint64>(0, self->m_store.settings().checkEveryMinutes) * 60.0;
            const QString host = account ? account->imap.host : QString();
            const bool busyProvider
                = account && (account->provider == ProviderKind::yahoo || account->provider == ProviderKind::aol);
            // Case-sensitive on purpose: only the canonical loopback names get the test-server pace.
            if (host == u"127.0.0.1" || host == u"localhost" || busyProvider)
                interval = self->timing.quickPoll;
        }
        co_await sleep(stop, interval);
    }
}

QCoro::Task<void> SyncEngine::syncOnce(QStringList folders, bool inboxOnly)
{
    // A stopped engine has handed the account to its successor.
    if (m_signInEnded || m_engineStop->stopped())
        co_return;
    const Account *found = m_store.account(m_accountID);
    if (!found)
        co_return;
    // A whole-pass request made while a pass runs records nothing and is dropped, because the
    // running pass already covers it.
    if (m_syncing) {
        if (inboxOnly) {
            m_inboxAgain = true;
        } else if (!folders.isEmpty()) {
            // A pass asked for after a server action must see what the action did; the running one
            // may have looked at those folders before the server had it.
            if (!m_foldersAgain)
                m_foldersAgain.emplace();
            for (const QString &folder : std::as_const(folders))
                if (!m_foldersAgain->contains(folder))
                    m_foldersAgain->append(folder);
        }
        co_return;
    }
    m_syncing = true;
    m_inboxOnly = inboxOnly;
    // The account is copied because the store's pointer may not survive the awaits that follow.
    const Account account = *found;
    // This reference keeps the engine alive through the pass; it is empty when no shared_ptr owns
    // the engine, and then no follow-up is started.
    const std::shared_ptr<SyncEngine> keep = weak_from_this().lock();

    PassResult result = co_await syncPass(account, folders, false);
    // One request makes at most three passes: a token renewal and a reconnect at most.
    for (int repeat = 0; repeat < 2 && result != PassResult::finished; ++repeat) {
        const bool renew = result == PassResult::retryRenewed;
        result = co_await syncPass(account, folders, renew);
    }
    m_syncing = false;
    if (m_foldersAgain) {
        // A whole pass: it takes in the inbox as well.
        QStringList again = *m_foldersAgain;
        m_foldersAgain.reset();
        m_inboxAgain = false;
        if (keep)
            followUp(keep, std::move(again), false);
    } else if (m_inboxAgain) {
        m_inboxAgain = false;
        if (keep)
            followUp(keep, {}, true);
    }
}

QCoro::Task<void> SyncEngine::followUp(std::shared_ptr<SyncEngine> engine, QStringList folders, bool inboxOnly)
{
    // The shared_ptr parameter keeps the engine alive for the whole follow-up pass, even after the
    // store drops it.
    co_await engine->syncOnce(folders, inboxOnly);
}

// ---- connections and errors --------------------------------------------------------------------

QCoro::Task<std::shared_ptr<IMAPClient>> SyncEngine::makeClient(bool forceRefresh)
{
    const Account *found = m_store.account(m_accountID);
    if (!found)
        throw MailError::closed();
    const Account account = *found;
    const QString given = co_await secret(account, forceRefresh);
    co_return imapClient(account, given);
}

QCoro::Task<QString> SyncEngine::secret(Account account, bool forceRefresh)
{
    QString given;
    if (m_secrets)
        given = co_await m_secrets(account, forceRefresh);
    else
        given = co_await CredentialStore::shared().secret(account, forceRefresh);
    co_return given;
}

std::shared_ptr<IMAPClient> SyncEngine::imapClient(const Account &account, const QString &secret)
{
    std::optional<OAuthProvider> provider;
    // Only OAuth accounts get a provider; password accounts pass none, and an OAuth account of any
    // other provider is refused.
    if (account.auth == AuthKind::oauth2) {
        if (account.provider == ProviderKind::gmail)
            provider = OAuthProvider::google;
        else if (account.provider == ProviderKind::outlook || account.provider == ProviderKind::microsoft365)
            provider = OAuthProvider::microsoft;
        else
            throw MailError::auth(u"OAuth is unavailable for this account’s mail provider."_qs);
    }
    return std::make_shared<IMAPClient>(account.imap, account.username, secret, provider);
}

bool SyncEngine::isTokenProblem(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailError &e) {
        if (e.kind == MailError::Kind::tokenRefused)
            return true;
        // "AccessTokenExpired" is matched with its case as written; "session invalidated" is
        // matched in any letter case.
        return e.kind == MailError::Kind::server
               && (e.text.contains(u"AccessTokenExpired") || e.text.toLower().contains(u"session invalidated"));
    } catch (...) {
        return false;
    }
}

void SyncEngine::setPhase(SyncStatus::Phase phase)
{
    m_store.syncProgress().setStatus(m_accountID, SyncStatus{phase, std::nullopt, false});
}

void SyncEngine::setError(const Account &account, std::exception_ptr error)
{
    const QString description = MailError::describe(error);
    bool keychain = false;
    try {
        std::rethrow_exception(error);
    } catch (const OAuthError &e) {
        // An OAuth sign-in or permission failure ends the engine's syncing, while a refused token
        // only marks the account as needing sign-in.
        if (e.kind == OAuthError::Kind::needsSignIn || e.kind == OAuthError::Kind::missingPermission) {
            m_needsSignIn = true;
            m_signInEnded = true;
        }
    } catch (const MailError &e) {
        if (e.kind == MailError::Kind::tokenRefused)
            m_needsSignIn = true;
    } catch (const Keychain::AccessError &) {
        // Only a keychain access failure sets the status's keychain flag.
        keychain = true;
    } catch (...) {
    }

    m_store.syncProgress().setStatus(
        m_accountID, SyncStatus{SyncStatus::Phase::error, account.name + u": "_qs + description, keychain});

    // This is read before the set is rebuilt, so the sign-out is logged only when the account
    // first joins the set.
    const bool wasListed = m_store.syncProgress().accountsNeedingSignIn().contains(m_accountID);
    // Rebuilt from every engine, so an account leaves the set only through a new engine.
    QSet<QString> needing;
    const auto &engines = m_store.engineRoster().engines();
    for (auto it = engines.cbegin(); it != engines.cend(); ++it)
        if (it.value() && it.value()->needsSignIn())
            needing.insert(it.key());
    m_store.syncProgress().setAccountsNeedingSignIn(std::move(needing));
    if (m_needsSignIn && !wasListed)
        m_store.activityLog().log(ActivityItem::Kind::error, u"Signed out of "_qs + account.email, description);
}
