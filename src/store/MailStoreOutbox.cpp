// What sending reaches in the store (the Outbox and SentFiling parts hold its rules).

#include "MailStore.h"
#include "MailStoreWiring.h"
#include "Persistence.h"
#include "SavedState.h"

bool MailStore::enqueue(OutgoingMessage message, bool scheduled)
{
    // Besides the scheduled flag, the outbox gets the undo-send seconds from settings as a double,
    // read at the moment of each enqueue.
    return m_outbox.enqueue(std::move(message), scheduled, double(m_settings.undoSendSeconds));
}

void MailStore::undoNewest()
{
    // Every other toast's Undo runs `undoLast` itself, so only a send's toast makes a difference here.
    const std::optional<Toast> &shown = m_toastSlot.current();
    // Only a toast that has an action and whose action title is exactly "Undo" is run; a missing
    // toast, or one with another action, falls through to the undo history.
    if (shown && shown->action && shown->actionTitle == u"Undo") {
        const QString id = shown->id; // the action may replace the toast
        m_toastSlot.runAction(id);
        return;
    }
    undoLast();
}

template <>
Outbox::Outlet MailStore::outletOf<Outbox>()
{
    using Change = Outbox::Change;
    using Save = Outbox::Save;
    // The lambdas fill Outbox::Outlet in field order, as aggregate initialisation requires.
    return {
        [this] { return m_clock; },
        [this](Change change, bool differs) {
            // Outgoing changes bump the data revision even when nothing visible differs, but
            // announce only real differences; any other change just announces the sending IDs when
            // they differ.
            if (change == Change::outgoing) {
                if (differs)
                    announce(Property::outgoing);
                // The scheduled list is made of the outbox.
                ++m_dataRev;
            } else if (differs) {
                announce(Property::sendingIDs);
            }
        },
        [this](const QString &accountID) { return account(accountID); },
        [this](const QString &accountID, FolderRole role) { return folder(accountID, role); },
        [this](const QString &accountID) { return m_engineRoster.engine(accountID); },
        [this](std::shared_ptr<AccountEngine> engine, QString accountID, QString messageID) {
            return m_sentFiling.inServerSent(std::move(engine), std::move(accountID), std::move(messageID));
        },
        [this](const OutgoingMessage &message, const QString &messageID, const Account &account, bool filed) {
            m_sentFiling.delivered(message, messageID, account, filed);
        },
        [this](const ComposeRequest &request, const OutgoingMessage &message) { openComposer(request, message); },
        [this] {
            // Switches the scope to mail before selecting the scheduled mailbox.
            m_scope.showMail();
            setSelection(MailboxSelection::scheduled());
        },
        [this](ActivityItem::Kind kind, const QString &title, const QString &detail) {
            m_activityLog.log(kind, title, detail);
        },
        [this](const QString &message, const QString &icon, const std::optional<QString> &actionTitle,
               double seconds, std::function<void()> action) {
            showToast(message, icon, actionTitle, seconds, std::move(action));
        },
        [this](Save when) {
            // Save::now writes at once; every other value only schedules a save.
            if (when == Save::now)
                saveNow();
            else
                scheduleSave();
        },
        [this] {
            // A sealed store reports a durable save as already done with true, so callers waiting
            // on it go on with nothing written.
            return m_reach == StoreReach::sealed ? QtFuture::makeReadyFuture(true)
                                                 : m_persistence->saveStateDurably(savedState());
        },
        // A sealed store writes nothing.
        [this](const OutgoingMessage &message) {
            // Returns true for a sealed store, so keeping an outgoing message counts as success
            // there; otherwise the persistence result is returned.
            return m_reach == StoreReach::sealed || m_persistence->keepOutgoing(message);
        },
        [this](const QString &id) {
            // Removal happens only at full reach; at any other reach the stored copy stays.
            if (m_reach == StoreReach::full)
                m_persistence->forgetOutgoing(id);
        },
        [](double date) { return Drafter::localDate(date, true); },
        [this] { return m_persistence->root(); }};
}

template <>
SentFiling::Outlet MailStore::outletOf<SentFiling>()
{
    return {
        [this] { return m_clock->now(); },
        [this]() -> const MessageTable & { return m_messages; },
        [this](const QString &accountID, FolderRole role) { return folder(accountID, role); },
        [this](const QString &accountID) { return m_syncProgress.lastUpdated().value(accountID); },
        [this](const QString &accountID) { return m_syncProgress.checking(accountID); },
        [this](const MessageSummary &message) { setMessage(message); },
        [this](const QString &id, const MessageBody &body) { setBody(id, body); },
        [this](const QString &id) {
            // Both the summary and the loaded body go, so no body is left behind for a missing
            // message.
            removeMessage(id);
            m_messageBodies.remove(id);
        },
        [this](const QString &id) {
            // The pending set is copied, extended and handed back whole, since the setter takes
            // the full set; adding an id already there changes nothing.
            QSet<QString> pending = m_localState.pendingIDs();
            pending.insert(id);
            m_localState.setPendingIDs(std::move(pending));
        },
        [this](const QList<QString> &addresses) {
            // Addresses are added as given, without lowering, and duplicates merge in the set.
            QSet<QString> known = m_collections.knownSenders();
            for (const QString &address : addresses)
                known.insert(address);
            m_collections.setKnownSenders(std::move(known));
        },
        [this](const QString &id) {
            // The conversation no longer waits for the user's answer, and stays so after the next pass.
            m_localState.update(m_lists.expand({id}), [](LocalMeta &meta, MessageSummary &summary) {
                meta.needsReply = false;
                summary.needsReply = false;
            });
        },
        [this](const MessageSummary &message) {
            // Marks the message \Answered on its account's server by its server UID; with no
            // engine for the account nothing is sent.
            if (std::shared_ptr<AccountEngine> engine = m_engineRoster.engine(message.accountID))
                engine->setFlags(m_mover.serverUID(message), u"\\Answered"_qs, true);
        },
        [this](const QString &id) { move(QList<QString>{id}, FolderRole::archive, u"Archived"_qs); },
        [this](const QString &messageID, const QString &subject, double at) {
            m_wakeSchedule.remindIfNoReply(messageID, subject, at);
        }};
}
