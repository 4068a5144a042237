/*
 * Puts the sample mailbox into the store and takes it out again. installDemo merges sample
 * accounts, folders, and messages with bodies into what is there, fills only the collections that
 * are empty, and turns demo mode on. removeDemo drops the accounts, folder lists, engines,
 * messages, bodies and workspaces tied to the sample account IDs, then turns demo mode off.
 * replaceSampleSignature changes the signatures only when DemoMailbox returns a new list.
 */
#include "MailStore.h"

#include "AvatarTone.h"
#include "DemoData.h"
#include "DemoMailbox.h"
#include "Timestamp.h"

void MailStore::installDemo()
{
    for (auto tone = DemoData::tones().cbegin(); tone != DemoData::tones().cend(); ++tone)
        AvatarTones::fixed().insert(tone.key(), tone.value());

    // The accounts are replaced only when the merge returns a list.
    if (std::optional<QList<Account>> accounts = DemoMailbox::withSampleAccounts(m_directory.accounts()))
        setAccounts(std::move(*accounts));

    const QHash<QString, QList<Folder>> folders = DemoMailbox::withSampleFolders(m_directory.folders());
    for (auto list = folders.cbegin(); list != folders.cend(); ++list)
        m_directory.setFolderList(list.key(), list.value());

    for (const auto &[summary, body] : DemoData::messages(Timestamp::now())) {
        setMessage(summary);
        setBody(summary.id, body);
    }

    // Each collection gets sample content only when it is empty, so anything the user has is kept.
    if (m_collections.labels().isEmpty())
        setLabels(DemoData::labels());
    if (m_collections.smartFolders().isEmpty())
        m_collections.setSmartFolders(DemoData::smartFolders());
    if (m_collections.workspaces().isEmpty())
        setWorkspaces(DemoData::workspaces());
    if (m_collections.vips().isEmpty())
        m_collections.setVips(DemoData::vips());

    const double now = Timestamp::now();
    QHash<QString, double> updated = m_syncProgress.lastUpdated();
    QHash<QString, SyncStatus> states = m_syncProgress.syncState();
    for (const Account &account : DemoData::accounts()) {
        updated.insert(u"inbox"_qs, now);
        states.insert(account.id, SyncStatus{});
    }
    m_syncProgress.setLastUpdated(std::move(updated));
    m_syncProgress.setSyncState(std::move(states));

    // An existing focus is left alone; otherwise the first message DemoMailbox picks is focused
    // and selected on its own.
    if (!focusedID()) {
        if (const std::optional<QString> first = DemoMailbox::firstFocus(m_messages)) {
            setFocusedID(*first);
            setSelectedIDs({*first});
        }
    }

    changeSettings([](AppSettings &settings) { settings.demoMode = true; });
}

void MailStore::removeDemo()
{
    const QSet<QString> sample = DemoMailbox::accountIDs();

    QList<Account> kept = accounts();
    kept.removeIf([&](const Account &account) { return sample.contains(account.id); });
    setAccounts(std::move(kept));

    for (const QString &id : sample) {
        m_directory.removeFolderList(id);
        m_engineRoster.drop(id);
    }

    // Messages are filtered on a copy and set before the bodies, because the body filter below
    // checks the updated table.
    MessageTable messages = m_messages;
    messages.removeIf([&](const auto &entry) { return sample.contains(entry.value().accountID); });
    setMessages(std::move(messages));

    QHash<QString, MessageBody> bodies = this->bodies();
    bodies.removeIf([&](const auto &entry) { return !m_messages.contains(entry.key()); });
    m_messageBodies.setAll(std::move(bodies));

    setWorkspaces(DemoMailbox::workspacesWithout(m_collections.workspaces(), sample));

    // Focus and selection clear only when the focused message was one of those removed.
    if (focusedID() && !m_messages.contains(*focusedID())) {
        setFocusedID(std::nullopt);
        setSelectedIDs({});
    }

    changeSettings([](AppSettings &settings) { settings.demoMode = false; });
    scheduleSave();
}

void MailStore::replaceSampleSignature()
{
    std::optional<QList<Signature>> signatures =
        DemoMailbox::signedByRealAccount(accounts(), m_collections.signatures());
    if (!signatures)
        return;
    m_collections.setSignatures(std::move(*signatures));
    scheduleSave();
}
