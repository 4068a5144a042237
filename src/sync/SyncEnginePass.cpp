#include "SyncEngine.h"
#include "SyncStatus.h"

#include "FolderDiscovery.h"
#include "MailError.h"
#include "SyncTiming.h"
#include "Timestamp.h"

namespace {

// A full pass lists the folders again once the last listing is this old (seconds).
constexpr double folderListAge = 600;
// Bodies fetched ahead after each pass: the likely next opens, without a long tail of downloads.
constexpr int prefetchLimit = 150;
// How many of the newest messages a folder the store holds nothing of starts with.
int initialCount(FolderRole role)
{
    switch (role) {
    case FolderRole::inbox:
        return 300;
    case FolderRole::archive:
        return 150;
    default:
        return 80;
    }
}

} // namespace

QCoro::Task<SyncEngine::PassResult> SyncEngine::syncPass(Account account, QStringList extra, bool forceRefresh)
{
    using Phase = SyncStatus::Phase;
    ++m_passesRun;
    std::shared_ptr<IMAPClient> client = m_client;
    if (!client || forceRefresh) {
        std::exception_ptr failure;
        try {
            client = co_await makeClient(forceRefresh);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!m_engineStop->stopped())
                setError(account, failure);
            co_return PassResult::finished;
        }
        m_client = client;
    }
    setPhase(m_firstSyncDone ? Phase::syncing : Phase::connecting);
    // Changes kept while the server was out of reach go first: the folders' passes then read them back.
    if (m_store.engineRoster().hasPending(m_accountID))
        co_await sendKept(shared_from_this(), false);

    std::exception_ptr failure;
    {
        AsyncLock::Hold held = co_await client->holdOperation();
        try {
            co_await passFolders(client, extra);
        } catch (...) {
            failure = std::current_exception();
        }
    }

    if (failure) {
        if (m_client == client)
            m_client.reset();
        co_await client->disconnect();
        if (m_engineStop->stopped())
            co_return PassResult::finished;
        if (account.auth == AuthKind::oauth2 && isTokenProblem(failure) && !forceRefresh)
            co_return PassResult::retryRenewed;
        if (IMAPClient::isDropped(failure) && !m_reconnectedThisSync) {
            m_reconnectedThisSync = true;
            co_return PassResult::retryReconnect;
        }
        m_reconnectedThisSync = false;
        setError(account, failure);
        co_return PassResult::finished;
    }
    if (m_engineStop->stopped())
        co_return PassResult::finished;

    m_store.syncProgress().setUpdated(m_accountID, Timestamp::now());
    setPhase(Phase::idle);
    // The server answers again: mail that could not reach it goes now.
    m_store.outbox().networkReturned(m_accountID);
    m_firstSyncDone = true;
    m_needsSignIn = false;
    m_store.upkeep().rebuildCodes();
    m_store.scheduleSave();
    m_reconnectedThisSync = false;
    prefetch(m_store.messageBodies().prefetchCandidates(m_accountID, prefetchLimit));
    if (!m_inboxOnly)
        startBackfill();
    co_return PassResult::finished;
}

QCoro::Task<void> SyncEngine::passFolders(std::shared_ptr<IMAPClient> client, QStringList extra)
{
    QElapsedTimer timer;
    timer.start();
    co_await client->ensureConnected();
    checkStopped();
    SyncTiming::note(u"connect / check"_qs, timer);
    setPhase(SyncStatus::Phase::syncing);

    const QList<Folder> known = m_store.folders().value(m_accountID);
    const bool listDue = !m_lastFolderList || monotonic() - *m_lastFolderList > folderListAge;
    if (known.isEmpty() || (!m_inboxOnly && listDue)) {
        co_await refreshFolders(client);
        checkStopped();
    }

    QList<Folder> list;
    auto add = [&list](const std::optional<Folder> &folder) {
        if (folder && !list.contains(*folder))
            list.append(*folder);
    };
    const QList<FolderRole> roles = m_inboxOnly ? QList<FolderRole>{FolderRole::inbox}
                                                : QList<FolderRole>{FolderRole::inbox, FolderRole::sent,
                                                                    FolderRole::drafts, FolderRole::spam,
                                                                    FolderRole::trash, FolderRole::archive};
    for (FolderRole role : roles)
        add(m_store.folder(m_accountID, role));
    for (const QString &rawPath : extra)
        add(m_store.folder(m_accountID, rawPath));
    const MailboxSelection &selection = m_store.selection();
    if (selection.kind() == MailboxSelection::Case::folder && selection.accountID() == m_accountID)
        add(m_store.folder(m_accountID, selection.rawPath()));

    QStringList paths;
    for (const Folder &folder : list)
        paths.append(folder.rawPath);
    timer.restart();
    QHash<QString, IMAPClient::FolderStatus> status;
    try {
        status = co_await client->statusAll(paths, true);
    } catch (...) {
        // Without status every folder is selected; the pass itself goes on.
    }
    checkStopped();
    // Servers answer STATUS of the selected mailbox from the session's own view (RFC 3501 6.3.10
    // advises against asking), which Dovecot does not refresh: new mail in the folder a pass ended
    // on, or its recreation, would stay unseen. Without UNSELECT that folder is still selected
    // here (the pass holds the client), so it is selected again instead.
    if (const std::optional<QString> stillSelected = client->selected)
        status.remove(*stillSelected);
    SyncTiming::note(u"status of "_qs + QString::number(list.size()) + u" folders"_qs, timer);

    QElapsedTimer each;
    for (const Folder &folder : list) {
        each.restart();
        std::optional<IMAPClient::FolderStatus> entry;
        if (status.contains(folder.rawPath))
            entry = status.value(folder.rawPath);
        co_await syncFolder(client, folder, initialCount(folder.role), entry);
        checkStopped();
        SyncTiming::note(rawValue(folder.role) + u' ' + folder.rawPath, each);
    }
    SyncTiming::note(u"whole pass ("_qs + QString::number(list.size()) + u" folders)"_qs, timer);
}

QCoro::Task<void> SyncEngine::refreshFolders(std::shared_ptr<IMAPClient> client)
{
    const QList<IMAPClient::ListedFolder> listed = co_await client->listFolders();
    checkStopped();
    const QList<Folder> list
        = FolderDiscovery::folders(listed, m_store.folders().value(m_accountID), m_accountID, client->isGmail());
    m_store.accountDirectory().setFolderList(m_accountID, list);
    m_lastFolderList = monotonic();
}
