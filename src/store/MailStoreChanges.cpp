#include "MailStore.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

// A batch of more than one message in this many is taken in whole: single changes each cost a little
// more than their share of working everything out again.
constexpr qsizetype wholeBatchShare = 8;

// The messages of a batch that come back under a new id, the old one going in the same batch: the
// server gave them a new UID (an undone move brings a message back under one). Only those the user
// has focused or selected are looked for.
QHash<QString, QString> renamedIn(const MessageTable &messages, const QList<MessageSummary> &put,
                                  const QList<QString> &removed, const std::optional<QString> &focused,
                                  const QSet<QString> &selected)
{
    QHash<QString, QString> renamed;
    for (const QString &id : removed) {
        if (id != focused && !selected.contains(id))
            continue;
        const auto old = messages.constFind(id);
        if (old == messages.cend() || old->messageID.isEmpty())
            continue;
        const auto same = std::find_if(put.cbegin(), put.cend(), [&](const MessageSummary &m) {
            return m.id != id && m.messageID == old->messageID && m.accountID == old->accountID
                && m.folderRawPath == old->folderRawPath && !messages.contains(m.id);
        });
        if (same != put.cend())
            renamed.insert(id, same->id);
    }
    return renamed;
}

// Whether the change leaves nothing a start would not make again: the record as it was (the launch clears an
// ended snooze on each copy of a message, and again when it meets the copy itself), or only a snooze that had
// ended by `now` cleared. Such a change alone is no reason to write the account's summaries; one made in a
// warm-up is made a second time when the warm-up is taken over, outside any caller that could say so.
bool nothingToSave(const MessageSummary &before, const MessageSummary &after, double now)
{
    if (before == after)
        return true;
    if (!before.snoozedUntil || *before.snoozedUntil > now || after.snoozedUntil)
        return false;
    MessageSummary snoozed = after;
    snoozed.snoozedUntil = before.snoozedUntil;
    return snoozed == before;
}

} // namespace

// ---- single changes ---------------------------------------------------------------------------

void MailStore::setMessage(const MessageSummary &message)
{
    // A finished warm-up is taken over first: the change then updates its results instead of voiding them.
    if (!m_lists.warmingUp())
        m_lists.adoptWarmUp();
    const auto existing = std::as_const(m_messages).constFind(message.id);
    m_lists.followOrHold(existing == m_messages.cend() ? std::nullopt : std::optional<MessageSummary>(*existing), message);
}

void MailStore::removeMessage(const QString &id)
{
    if (!m_lists.warmingUp())
        m_lists.adoptWarmUp();
    const auto existing = std::as_const(m_messages).constFind(id);
    if (existing == m_messages.cend())
        return;
    m_lists.followOrHold(*existing, std::nullopt);
}

void MailStore::writeMessage(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                             bool tabInputsMove)
{
    const QString id = after ? after->id : before->id;
    const bool keysChange = !before || !after;
    if (keysChange)
        ++m_keysRev;
    // Replacing a record no other table holds keeps it where it is; no other record moves.
    if (keysChange || m_messages.isShared(id))
        ++m_messagesRev;
    if (keysChange || !nothingToSave(*before, *after, m_clock->now()))
        m_saving.noteChanged(before ? &*before : nullptr, after ? &*after : nullptr);
    followContacts(before ? &*before : nullptr, after ? &*after : nullptr);
    if (before)
        noteHeldUID(*before, false);
    if (after) {
        m_messages.insert(id, *after);
        noteHeldUID(*after, true);
    } else {
        m_messages.remove(id);
    }
    announce(Property::messages);
    ++m_dataRev;
    if (tabInputsMove)
        ++m_tabInputsRev;
}

void MailStore::restoreHeld(const QList<HeldChange> &held)
{
    // The contacts undo each change too: the changes are made again after this, and each is followed then.
    for (auto change = held.crbegin(); change != held.crend(); ++change)
        followContacts(change->after ? &*change->after : nullptr, change->before ? &*change->before : nullptr);
    HeldChange::restore(m_messages, held);
    m_heldUIDs.reset();
    ++m_messagesRev;
}

void MailStore::changeMessages(const QList<MessageSummary> &put, const QList<QString> &removed)
{
    // The focus and the selection follow a message the batch renames.
    const std::optional<QString> focused = focusedID();
    const QSet<QString> selected = selectedIDs();
    const QHash<QString, QString> renamed = renamedIn(m_messages, put, removed, focused, selected);
    const auto follow = qScopeGuard([&] {
        if (renamed.isEmpty())
            return;
        QSet<QString> kept;
        for (const QString &id : selected)
            kept.insert(renamed.value(id, id));
        setSelectedIDs(std::move(kept));
        if (focused && renamed.contains(*focused))
            setFocusedID(renamed.value(*focused));
    });
    // A whole batch waits for no warm-up: the one running is followed by another once it ends.
    if ((put.size() + removed.size()) * wholeBatchShare < m_messages.size()) {
        for (const QString &id : removed)
            removeMessage(id);
        for (const MessageSummary &message : put)
            setMessage(message);
        return;
    }
    for (const QString &id : removed) {
        const auto existing = std::as_const(m_messages).constFind(id);
        if (existing == m_messages.cend())
            continue;
        m_saving.noteChanged(&*existing, nullptr);
        followContacts(&*existing, nullptr);
        noteHeldUID(*existing, false);
        m_messages.remove(id);
        m_lists.messageRemoved(id);
    }
    for (const MessageSummary &message : put) {
        const auto existing = std::as_const(m_messages).constFind(message.id);
        m_saving.noteChanged(existing == m_messages.cend() ? nullptr : &*existing, &message);
    }
    insertMessages(put);
    m_lists.startWarmUp();
}

// ---- whole accounts ---------------------------------------------------------------------------

void MailStore::insertMessages(const QList<MessageSummary> &list)
{
    m_messages.reserve(m_messages.size() + list.size());
    for (const MessageSummary &message : list) {
        if (m_contactBook.following()) {
            const auto existing = std::as_const(m_messages).constFind(message.id);
            followContacts(existing == m_messages.cend() ? nullptr : &*existing, &message);
        }
        if (m_heldUIDs) {
            // A record replaced in place leaves its old folder's entry.
            if (const auto existing = std::as_const(m_messages).constFind(message.id); existing != m_messages.cend())
                noteHeldUID(*existing, false);
            noteHeldUID(message, true);
        }
        m_messages.insert(message.id, message);
    }
    m_lists.messagesInserted();
    ++m_keysRev;
    ++m_tabInputsRev;
    ++m_messagesRev;
    ++m_dataRev;
    announce(Property::messages);
}
