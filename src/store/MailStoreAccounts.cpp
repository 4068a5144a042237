// Accounts entering and leaving the store: what installing one sets going, and what goes with one
// removed. The roads in and the account rules are AccountDirectory's.

#include "MailStore.h"
#include "MailStoreWiring.h"
#include "Persistence.h"

#include "DemoMailbox.h"
#include "SenderPhotos.h"

template <>
AccountDirectory::Outlet MailStore::outletOf<AccountDirectory>()
{
    return {
        [this](AccountDirectory::Change change, bool differs) {
            if (differs)
                announce(change == AccountDirectory::Change::accounts ? Property::accounts : Property::folders);
            ++m_lookupsRev;
            ++m_dataRev;
            ++m_tabInputsRev;
            if (change == AccountDirectory::Change::accounts)
                SenderPhotos::shared().updateAccountPhotos(accounts());
        },
        [this] { return m_clock; },
        [this](Account account) { install(std::move(account)); },
        [this](const QString &accountID) { reconnect(accountID); },
        [this](const QString &message) { showToast(message, u"tick-02"_qs, std::nullopt, 4); },
        [this] { scheduleSave(); },
    };
}

void MailStore::setAccounts(QList<Account> value)
{
    m_directory.setAccounts(std::move(value));
}

void MailStore::setFolders(QHash<QString, QList<Folder>> value)
{
    m_directory.setFolders(std::move(value));
}

std::optional<Folder> MailStore::folder(const QString &accountID, FolderRole role) const
{
    return m_directory.folder(accountID, role);
}

std::optional<Folder> MailStore::folder(const QString &accountID, const QString &rawPath) const
{
    return m_directory.folder(accountID, rawPath);
}

void MailStore::install(Account account)
{
    if (m_settings.demoMode)
        removeDemo();
    m_directory.add(account);
    replaceSampleSignature();
    setSelection(MailboxSelection::allInboxes());
    m_scope.setWorkspaceID(std::nullopt);
    changeSettings([](AppSettings &settings) { settings.finishedOnboarding = true; });
    if (std::shared_ptr<AccountEngine> made = m_engineRoster.engine(account.id))
        made->start();
    m_outbox.start();
    m_activityLog.log(ActivityItem::Kind::sent, u"Added "_qs + account.email, AccountDirectory::howSignedIn(account));
    saveNow();
}

void MailStore::removeAccount(const QString &id)
{
    m_engineRoster.drop(id);
    m_engineRoster.forgetPending(id);
    if (m_reach == StoreReach::full)
        m_directory.forgetSecrets(id);

    if (m_scope.focusedAccountID() == id)
        m_scope.setFocusedAccountID(std::nullopt);
    using Case = MailboxSelection::Case;
    if ((selection().kind() == Case::folder || selection().kind() == Case::accountInbox)
        && selection().accountID() == id)
        setSelection(MailboxSelection::allInboxes());
    if (const MessageSummary *open = focused(); open && open->accountID == id)
        setFocusedID(std::nullopt);
    QSet<QString> selected = selectedIDs();
    selected.removeIf([&](const QString &each) {
        const auto message = m_messages.constFind(each);
        return message != m_messages.cend() && message->accountID == id;
    });
    setSelectedIDs(std::move(selected));

    m_directory.remove(id);
    QHash<QString, SyncStatus> states = m_syncProgress.syncState();
    states.remove(id);
    m_syncProgress.setSyncState(std::move(states));

    QList<QString> gone;
    MessageTable messages = m_messages;
    messages.removeIf([&](const auto &entry) {
        if (entry.value().accountID != id)
            return false;
        gone.append(entry.key());
        return true;
    });
    setMessages(std::move(messages));
    QHash<QString, MessageBody> bodies = this->bodies();
    QSet<QString> pending = m_localState.pendingIDs();
    for (const QString &each : gone) {
        bodies.remove(each);
        pending.remove(each);
    }
    m_messageBodies.setAll(std::move(bodies));
    m_localState.setPendingIDs(std::move(pending));

    m_outbox.dropAccount(id);
    m_undoHistory.set({});

    QList<Workspace> workspaces = m_collections.workspaces();
    for (Workspace &workspace : workspaces)
        workspace.accountIDs.removeAll(id);
    setWorkspaces(std::move(workspaces));

    if (m_reach == StoreReach::full) {
        m_persistence->removeDownloads(gone);
        m_persistence->removeAccountData(id);
    }

    if (DemoMailbox::comesBack(accounts(), m_settings.demoMode))
        installDemo();
    scheduleSave();
}
