// The frame every mailbox action runs in: the Dock badge, and what the mover reaches of the store.

#include "MailStore.h"
#include "MailStoreWiring.h"
#include "NothingToUndo.h"

// Out of line: inlined into a caller that passes no targets, g++ 12 takes the copy of the empty optional
// for a read of uninitialised memory.
void MailStore::move(const std::optional<QList<QString>> &ids, FolderRole role, const QString &verb)
{
    m_mover.moveToRole(m_lists.expand(ids ? *ids : m_navigation.actionTargets()), role, verb);
}

void MailStore::trash(const std::optional<QList<QString>> &ids)
{
    m_mover.trash(m_lists.expand(ids ? *ids : m_navigation.actionTargets()));
}

void MailStore::updateDockBadge()
{
    // The count would wait for a warm-up in flight: the badge follows once that is taken over.
    if (m_lists.warmingUp())
        return;
    emit dockBadge(unreadCount(MailboxSelection::allInboxes()));
}

template <>
UndoHistory::Outlet MailStore::outletOf<UndoHistory>()
{
    return {[this] { announce(Property::undoStack); },
            [this](const QString &message, const QString &icon, double seconds) {
                m_toastSlot.show(message, icon, std::nullopt, seconds, {});
            },
            [this] { showNothingToUndo(*this); }};
}

template <>
MailMover::Outlet MailStore::outletOf<MailMover>()
{
    return {
        [this]() -> const MessageTable & { return m_messages; },
        [this](const QString &accountID) { return account(accountID); },
        [this](const QString &accountID, FolderRole role) { return folder(accountID, role); },
        [this](const QString &accountID, const QString &rawPath) { return folder(accountID, rawPath); },
        [this](const MessageSummary &message) { return role(message); },
        [this](const QString &accountID) { return m_engineRoster.engine(accountID); },
        [this](const MessageSummary &message) { setMessage(message); },
        [this](const QString &id) { removeMessage(id); },
        [this](const QString &from, const QString &to) {
            if (const auto body = bodies().constFind(from); body != bodies().cend())
                setBody(to, MessageBody(*body));
        },
        [this](const QString &id, bool pending) { m_localState.setPending(id, pending); },
        [this](const QSet<QString> &leaving) { return m_navigation.nextFocusAfterRemoving(leaving); },
        [this](const QString &id) { open(id); },
        [this](const std::optional<QString> &next) { m_navigation.focusAfterMove(next); },
        [this](const std::optional<QString> &focused, QSet<QString> selected) {
            setFocusedID(focused);
            setSelectedIDs(std::move(selected));
        },
        [this](UndoAction action) { m_undoHistory.push(std::move(action)); },
        [store = QPointer<MailStore>(this)] {
            if (store)
                store->undoLast();
        },
        [this](const QString &message, const QString &icon, const std::optional<QString> &actionTitle,
               double seconds, std::function<void()> action) {
            showToast(message, icon, actionTitle, seconds, std::move(action));
        },
        [this] { updateDockBadge(); },
        [this] { scheduleSave(); }};
}
