/*
 * Holds the user's place in the mail and turns moves into changes of that place, telling the store
 * by field through the outlet's changed callback and asking it for rows, visibility and
 * after-steps. open is the common end of reveal, moveFocus and focusAfterMove: it focuses and
 * selects one message, applies the read-state policy, then asks for its body and reports its
 * sender. Setters go through assignAndTell, so an equal value tells nothing, though setFocusedID
 * still runs its own after-steps.
 */
#include "Navigation.h"

#include "Assigned.h"
#include "UnicodeText.h"

#include <QTimer>

#include <algorithm>

Navigation::Navigation(Source source, Outlet outlet)
    : m_source(source)
    , m_outlet(std::move(outlet))
{
}

void Navigation::setSelection(MailboxSelection value)
{
    if (!assignAndTell(m_outlet.changed, Field::selection, m_selection, std::move(value)))
        return;
    m_outlet.mailboxChanged(m_selection.kind());
    // The rows asked for here are those of the mailbox just set; a focused message still among
    // them keeps the focus and the selection.
    if (m_focusedID && rowOf(m_outlet.rows(), *m_focusedID) >= 0)
        return;
    setFocusedID(std::nullopt);
    setSelectedIDs({});
}

void Navigation::setSelectedIDs(QSet<QString> value)
{
    assignAndTell(m_outlet.changed, Field::selectedIDs, m_selectedIDs, std::move(value));
}

void Navigation::setFocusedID(std::optional<QString> value)
{
    // The old value is kept because assignAndTell moves the new one in; the after-steps compare
    // against it.
    const std::optional<QString> previous = m_focusedID;
    assignAndTell(m_outlet.changed, Field::focusedID, m_focusedID, std::move(value));
    if (m_focusedID != previous)
        m_outlet.focusMoved();
    // Runs on every assignment of none, even when nothing was focused before.
    if (!m_focusedID)
        m_outlet.focusCleared();
    if (m_focusedID && m_focusedID != previous)
        m_outlet.focusGained();
}

void Navigation::setSearchText(QString value)
{
    assignAndTell(m_outlet.changed, Field::searchText, m_searchText, std::move(value));
}

bool Navigation::searchActive() const
{
    return !UnicodeText::trimmedSpaces(m_searchText).isEmpty();
}

QList<QString> Navigation::actionTargets() const
{
    if (!m_selectedIDs.isEmpty())
        return QList<QString>(m_selectedIDs.cbegin(), m_selectedIDs.cend());
    if (m_focusedID)
        return {*m_focusedID};
    return {};
}

void Navigation::open(const QString &id)
{
    setFocusedID(id);
    setSelectedIDs({id});
    const auto found = m_source.messages.constFind(id);
    if (found == m_source.messages.cend())
        return;
    // Both values are read now, before markRead can run, so nothing after the switch reads through
    // the iterator.
    const bool unread = !found->seen;
    const QString sender = found->from.email.toLower();
    switch (m_source.settings.markRead) {
    case MarkReadPolicy::immediately:
        if (unread)
            m_outlet.markRead(id);
        break;
    case MarkReadPolicy::afterDelay:
        // The timer is parented to m_timers, so it dies with the part; after the delay the message
        // is marked read only if it is still the focused one, without checking its read state
        // again.
        QTimer::singleShot(markReadDelayMs, &m_timers, [this, id] {
            if (m_focusedID == id)
                m_outlet.markRead(id);
        });
        break;
    case MarkReadPolicy::onLeave:
    case MarkReadPolicy::never:
        break;
    }
    m_outlet.loadBody(id);
    m_outlet.metSender(sender);
}

bool Navigation::reveal(const QString &id)
{
    const auto found = m_source.messages.constFind(id);
    if (found == m_source.messages.cend())
        return false;
    const MessageSummary message = *found;
    m_outlet.showMail();
    // Otherwise a mailbox that holds it is set, and by setSelection's rule any old focus not among
    // its rows is dropped before open sets the new one.
    if (!m_outlet.shown(message)) {
        // An inbox message leads to the unified inbox, not to its own account's.
        setSelection(m_outlet.role(message) == FolderRole::inbox
                         ? MailboxSelection::allInboxes()
                         : MailboxSelection::folder(message.accountID, message.folderRawPath));
    }
    const MailboxSelection::Case kind = m_selection.kind();
    // Only the two inbox kinds of mailbox are switched to the message's category tab.
    if (kind == MailboxSelection::Case::accountInbox || kind == MailboxSelection::Case::allInboxes)
        m_outlet.showTab(message.category);
    open(id);
    return true;
}

void Navigation::moveFocus(int delta)
{
    // A copy (shared, not deep): marking the message left behind read may rebuild the list meanwhile.
    const QList<ListItem> rows = m_outlet.rows();
    if (rows.isEmpty())
        return;
    // With no focus, or one not in the list, the start sits just outside the end the step leaves
    // from: a step of 1 gives -1 + 1 = 0, the first row, and a step of -1 gives the last. The
    // clamp stops at either end: from row 4 of 5 rows, a step of 3 lands on row 4 again.
    qsizetype start = m_focusedID ? rowOf(rows, *m_focusedID) : -1;
    if (start < 0)
        start = delta >= 1 ? -1 : rows.size();
    const qsizetype target = std::clamp<qsizetype>(start + delta, 0, rows.size() - 1);
    // Under onLeave the message being left is marked read here, before open moves the focus away,
    // and only if it is still unread.
    if (m_source.settings.markRead == MarkReadPolicy::onLeave && m_focusedID) {
        const auto found = m_source.messages.constFind(*m_focusedID);
        if (found != m_source.messages.cend() && !found->seen)
            m_outlet.markRead(*m_focusedID);
    }
    open(rows[target].message.id);
}

std::optional<QString> Navigation::nextFocusAfterRemoving(const QSet<QString> &leaving) const
{
    if (!m_focusedID)
        return std::nullopt;
    // With conversations a row is hit when a message of its conversation that the mailbox shows
    // leaves: the same answer as expanding the row's id, without a pass over the table per row.
    QSet<QString> threads;
    if (m_source.settings.groupConversations)
        threads = m_outlet.shownThreads(leaving);
    const MessageTable &messages = m_source.messages;
    const auto hit = [&](const QString &id) {
        if (leaving.contains(id))
            return true;
        if (threads.isEmpty())
            return false;
        const auto found = messages.constFind(id);
        return found != messages.cend() && threads.contains(found->threadKey());
    };
    const QString focused = *m_focusedID;
    if (!hit(focused))
        return focused;

    const QList<ListItem> &rows = m_outlet.rows();
    const qsizetype at = rowOf(rows, focused);
    // A focused message that heads no row gets no successor.
    if (at < 0)
        return std::nullopt;
    // The first row below the focus that is not hit wins: rows A B C D, focus B, leaving {B, C}
    // gives D.
    for (qsizetype i = at + 1; i < rows.size(); ++i) {
        if (!hit(rows[i].message.id))
            return rows[i].message.id;
    }
    // Upwards only the row's own id counts: its conversation already lay below the focus.
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (!leaving.contains(rows[i].message.id))
            return rows[i].message.id;
    }
    // No row below survives and every row above leaves.
    return std::nullopt;
}

void Navigation::focusAfterMove(const std::optional<QString> &next)
{
    if (next) {
        open(*next);
        return;
    }
    setFocusedID(std::nullopt);
    setSelectedIDs({});
}

qsizetype Navigation::rowOf(const QList<ListItem> &rows, const QString &id)
{
    // A linear scan: each call costs one pass over the rows.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].message.id == id)
            return i;
    }
    return -1;
}
