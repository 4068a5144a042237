// The frame every mailbox action runs in: the focus after rows leave, the Dock badge, and what the
// mover reaches of the store.

#include "MailStore.h"

// Out of line: inlined into a caller that passes no targets, g++ 12 takes the copy of the empty optional
// for a read of uninitialised memory.
void MailStore::move(const std::optional<QList<QString>> &ids, FolderRole role, const QString &verb)
{
    m_mover.moveToRole(expand(ids ? *ids : actionTargets()), role, verb);
}

void MailStore::trash(const std::optional<QList<QString>> &ids)
{
    m_mover.trash(expand(ids ? *ids : actionTargets()));
}

std::optional<QString> MailStore::nextFocusAfterRemoving(const QSet<QString> &leaving) const
{
    if (!m_focusedID)
        return std::nullopt;
    // With conversations a row is hit when a message of its conversation that the mailbox shows
    // leaves: the same answer as expanding the row's id, without a pass over the table per row.
    QSet<QString> threads;
    if (m_settings.groupConversations) {
        const MatchContext context = matchContext();
        for (const QString &id : leaving) {
            const auto found = m_messages.constFind(id);
            if (found != m_messages.cend() && matches(*found, m_selection, context))
                threads.insert(found->threadKey());
        }
    }
    const auto hit = [&](const QString &id) {
        if (leaving.contains(id))
            return true;
        if (threads.isEmpty())
            return false;
        const auto found = m_messages.constFind(id);
        return found != m_messages.cend() && threads.contains(found->threadKey());
    };
    const QString focused = *m_focusedID;
    if (!hit(focused))
        return focused;

    const QList<ListItem> &rows = listItems();
    qsizetype at = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].message.id == focused) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return std::nullopt;
    for (qsizetype i = at + 1; i < rows.size(); ++i) {
        if (!hit(rows[i].message.id))
            return rows[i].message.id;
    }
    // Upwards only the row's own id counts: its conversation already lay below the focus.
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (!leaving.contains(rows[i].message.id))
            return rows[i].message.id;
    }
    return std::nullopt;
}

void MailStore::updateDockBadge()
{
    // The count would wait for a warm-up in flight: the badge follows once that is taken over.
    if (warmingUp())
        return;
    emit dockBadge(unreadCount(MailboxSelection::allInboxes()));
}

void MailStore::focusAfterMove(const std::optional<QString> &next)
{
    if (next) {
        open(*next);
        return;
    }
    setFocusedID(std::nullopt);
    setSelectedIDs({});
}

MailMover::Outlet MailStore::moverOutlet()
{
    return {
        [this]() -> const MessageTable & { return m_messages; },
        [this](const QString &accountID) { return account(accountID); },
        [this](const QString &accountID, FolderRole role) { return folder(accountID, role); },
        [this](const QString &accountID, const QString &rawPath) { return folder(accountID, rawPath); },
        [this](const MessageSummary &message) { return role(message); },
        [this](const QString &accountID) { return engine(accountID); },
        [this](const MessageSummary &message) { setMessage(message); },
        [this](const QString &id) { removeMessage(id); },
        [this](const QString &from, const QString &to) {
            if (const auto body = bodies().constFind(from); body != bodies().cend())
                setBody(to, MessageBody(*body));
        },
        [this](const QString &id, bool pending) {
            if (pending)
                m_pendingLocalIDs.insert(id);
            else if (!m_pendingLocalIDs.remove(id))
                return;
            announce(Property::pendingLocalIDs);
        },
        [this](const QSet<QString> &leaving) { return nextFocusAfterRemoving(leaving); },
        [this](const QString &id) { open(id); },
        [this](const std::optional<QString> &next) { focusAfterMove(next); },
        [this](const std::optional<QString> &focused, QSet<QString> selected) {
            setFocusedID(focused);
            setSelectedIDs(std::move(selected));
        },
        [this](UndoAction action) { pushUndo(std::move(action)); },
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
