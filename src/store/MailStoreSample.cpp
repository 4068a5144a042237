#include "MailStore.h"

#include "AvatarTone.h"
#include "DemoData.h"
#include "Timestamp.h"
#include "UnicodeText.h"

// The sample mailbox lives only in memory: saving leaves it out, so every start rebuilds it.

void MailStore::installDemo()
{
    for (auto tone = DemoData::tones().cbegin(); tone != DemoData::tones().cend(); ++tone)
        AvatarTones::fixed().insert(tone.key(), tone.value());

    const bool hasSample = std::any_of(m_accounts.cbegin(), m_accounts.cend(), [](const Account &a) { return a.isDemo; });
    if (!hasSample)
        setAccounts(DemoData::accounts() + m_accounts);

    for (const Folder &folder : DemoData::folders()) {
        QList<Folder> list = m_folders.value(folder.accountID);
        list.append(folder);
        setFolderList(folder.accountID, list);
    }

    for (const auto &[summary, body] : DemoData::messages(Timestamp::now())) {
        setMessage(summary);
        setBody(summary.id, body);
    }

    if (m_labels.isEmpty())
        setLabels(DemoData::labels());
    if (m_smartFolders.isEmpty())
        setSmartFolders(DemoData::smartFolders());
    if (m_workspaces.isEmpty())
        setWorkspaces(DemoData::workspaces());
    if (m_vips.isEmpty())
        setVips(DemoData::vips());

    const double now = Timestamp::now();
    QHash<QString, double> updated = m_lastUpdated;
    QHash<QString, SyncStatus> states = m_syncState;
    for (const Account &account : DemoData::accounts()) {
        updated.insert(u"inbox"_qs, now);
        states.insert(account.id, SyncStatus{});
    }
    setLastUpdated(std::move(updated));
    setSyncState(std::move(states));

    if (!m_focusedID) {
        for (const MessageSummary &message : std::as_const(m_messages)) {
            if (message.subject == u"Issue 114: Room to read") {
                setFocusedID(message.id);
                setSelectedIDs({message.id});
                break;
            }
        }
    }

    changeSettings([](AppSettings &settings) { settings.demoMode = true; });
}

void MailStore::removeDemo()
{
    QSet<QString> sample;
    for (const Account &account : DemoData::accounts())
        sample.insert(account.id);

    QList<Account> kept = m_accounts;
    kept.removeIf([&](const Account &account) { return sample.contains(account.id); });
    setAccounts(std::move(kept));

    for (const QString &id : sample) {
        removeFolderList(id);
        QHash<QString, std::shared_ptr<AccountEngine>> engines = m_engines;
        engines.remove(id);
        setEngines(std::move(engines));
    }

    MessageTable messages = m_messages;
    messages.removeIf([&](const auto &entry) { return sample.contains(entry.value().accountID); });
    setMessages(std::move(messages));

    QHash<QString, MessageBody> bodies = m_bodies;
    bodies.removeIf([&](const auto &entry) { return !m_messages.contains(entry.key()); });
    setBodies(std::move(bodies));

    QList<Workspace> workspaces;
    for (Workspace workspace : m_workspaces) {
        workspace.accountIDs.removeIf([&](const QString &id) { return sample.contains(id); });
        if (!workspace.accountIDs.isEmpty())
            workspaces.append(std::move(workspace));
    }
    setWorkspaces(std::move(workspaces));

    if (m_focusedID && !m_messages.contains(*m_focusedID)) {
        setFocusedID(std::nullopt);
        setSelectedIDs({});
    }

    changeSettings([](AppSettings &settings) { settings.demoMode = false; });
    scheduleSave();
}

void MailStore::replaceSampleSignature()
{
    const auto real = std::find_if(m_accounts.cbegin(), m_accounts.cend(), [](const Account &a) { return !a.isDemo; });
    if (real == m_accounts.cend())
        return;
    const Signature sample = DemoData::sampleSignature();
    QList<Signature> signatures = m_signatures;
    const auto found = std::find_if(signatures.begin(), signatures.end(), [&](const Signature &signature) {
        return signature.id == sample.id && signature.text == sample.text;
    });
    if (found == signatures.end())
        return;
    const QString name = UnicodeText::trimmedSpaces(real->senderName);
    found->text = name.isEmpty() ? u"Best,"_qs : u"Best,\n"_qs + name;
    setSignatures(std::move(signatures));
    scheduleSave();
}
