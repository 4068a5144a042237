// Read state and stars: the IMAP flags \Seen and \Flagged, changed here at once and on the servers in
// the background, and marking a whole list read.

#include "MailStore.h"

#include <QPointer>

namespace {

struct FlagNames {
    QString imap;
    QString setTitle;
    QString clearTitle;
};

FlagNames flagNames(bool MessageSummary::*field)
{
    if (field == &MessageSummary::seen)
        return {u"\\Seen"_qs, u"Mark as Read"_qs, u"Mark as Unread"_qs};
    return {u"\\Flagged"_qs, u"Star"_qs, u"Unstar"_qs};
}

const QString readIcon = u"tick-double-02"_qs;

} // namespace

void MailStore::setSeen(const QList<QString> &ids, bool seen, bool undoable)
{
    changeFlag(ids, &MessageSummary::seen, seen, undoable);
}

void MailStore::setFlagged(const QList<QString> &ids, bool flagged, bool undoable)
{
    changeFlag(ids, &MessageSummary::flagged, flagged, undoable);
}

void MailStore::changeFlag(const QList<QString> &ids, bool MessageSummary::*field, bool value, bool undoable)
{
    // Unknown ids and messages already in the wanted state drop out, so an undo restores exactly
    // what this call changed.
    QList<QString> changed;
    QSet<QString> taken;
    for (const QString &id : ids) {
        const auto found = m_messages.constFind(id);
        if (found != m_messages.cend() && (*found).*field != value && !taken.contains(id)) {
            taken.insert(id);
            changed.append(id);
        }
    }
    if (changed.isEmpty())
        return;
    const Grouping groups = grouped(changed);
    for (const QString &id : std::as_const(changed)) {
        MessageSummary message = m_messages.value(id);
        message.*field = value;
        setMessage(message);
    }
    const FlagNames names = flagNames(field);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        if (const std::shared_ptr<AccountEngine> found = engine(group.key()))
            found->setFlags(group.value(), names.imap, value);
    }
    if (undoable) {
        QPointer<MailStore> weak(this);
        pushUndo(UndoAction{value ? names.setTitle : names.clearTitle, [weak, changed, field, value] {
                                if (weak)
                                    weak->changeFlag(changed, field, !value, false);
                            }});
    }
    // Stars leave the Dock's unread count alone.
    if (field == &MessageSummary::seen)
        updateDockBadge();
    scheduleSave();
}

void MailStore::markAllRead()
{
    QList<QString> rows;
    for (const ListItem &row : listItems())
        rows.append(row.message.id);
    // With conversations each row stands for its whole conversation as far as the mailbox shows it.
    QList<QString> unread;
    for (const QString &id : expand(rows)) {
        const auto found = m_messages.constFind(id);
        if (found != m_messages.cend() && !found->seen)
            unread.append(id);
    }
    if (unread.isEmpty()) {
        showToast(u"Everything here is read"_qs, readIcon, std::nullopt, ToastSlot::actionSeconds);
        return;
    }
    setSeen(unread, true, true);
    QPointer<MailStore> store(this);
    showToast(u"Marked %1 as read"_qs.arg(unread.size()), readIcon, u"Undo"_qs, ToastSlot::actionSeconds, [store] {
        if (store)
            store->undoLast();
    });
}
