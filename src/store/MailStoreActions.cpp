// The frame every mailbox action runs in: server grouping, the focus after rows leave, the Dock badge;
// and deleting for good.

#include "MailStore.h"

MailStore::Grouping MailStore::grouped(const QList<QString> &ids) const
{
    Grouping groups;
    for (const QString &id : ids) {
        const auto found = m_messages.constFind(id);
        // UID 0 is a local placeholder the server does not know yet.
        if (found == m_messages.cend() || found->uid == 0)
            continue;
        addServerUID(groups[found->accountID], *found);
    }
    return groups;
}

AccountEngine::UIDMap MailStore::serverUID(const MessageSummary &message) const
{
    AccountEngine::UIDMap uids;
    addServerUID(uids, message);
    return uids;
}

void MailStore::addServerUID(AccountEngine::UIDMap &uids, const MessageSummary &message) const
{
    const auto known = uids.find(message.folderRawPath);
    if (known != uids.end()) {
        known->uids.append(message.uid);
        return;
    }
    const std::optional<Folder> held = folder(message.accountID, message.folderRawPath);
    uids.insert(message.folderRawPath, {{message.uid}, held ? held->uidValidity : 0});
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

void MailStore::deleteForever(const QList<QString> &ids)
{
    deleteTargets(expand(ids));
}

void MailStore::deleteTargets(const QList<QString> &targets)
{
    if (targets.isEmpty())
        return;
    const std::optional<QString> next = nextFocusAfterRemoving(QSet<QString>(targets.cbegin(), targets.cend()));
    // Grouped before the removal, while the UIDs are still known.
    const Grouping groups = grouped(targets);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        if (const std::shared_ptr<AccountEngine> found = engine(group.key()))
            found->deleteForever(group.value());
    }
    for (const QString &id : targets)
        removeMessage(id);
    if (next)
        open(*next);
    const QString text = targets.size() == 1 ? u"Deleted for good"_qs
                                             : u"Deleted %1 for good"_qs.arg(targets.size());
    showToast(text, u"delete-02"_qs, std::nullopt, ToastSlot::actionSeconds);
    scheduleSave();
}
