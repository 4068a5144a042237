#include "MailStore.h"

namespace {

// A batch of more than one message in this many is taken in whole: single changes each cost a little
// more than their share of working everything out again.
constexpr qsizetype wholeBatchShare = 8;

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
    const ContactBook::Stamp contactsWere{m_dataRev, m_lookupsRev};
    const bool keysChange = !before || !after;
    if (keysChange)
        ++m_keysRev;
    // Replacing a record no other table holds keeps it where it is; no other record moves.
    if (keysChange || m_messages.isShared(id))
        ++m_messagesRev;
    m_saving.noteChanged(before ? &*before : nullptr, after ? &*after : nullptr);
    if (after)
        m_messages.insert(id, *after);
    else
        m_messages.remove(id);
    announce(Property::messages);
    ++m_dataRev;
    if (tabInputsMove)
        ++m_tabInputsRev;
    if (!keysChange) {
        const bool countedBefore = role(*before) != FolderRole::spam;
        const bool sameFolder = before->accountID == after->accountID && before->folderRawPath == after->folderRawPath;
        const bool countedAfter = sameFolder ? countedBefore : role(*after) != FolderRole::spam;
        if (ContactBook::samePeople(*before, *after, countedBefore, countedAfter))
            m_contactBook.carry(contactsWere, {m_dataRev, m_lookupsRev});
    }
}

void MailStore::restoreHeld(const QList<HeldChange> &held)
{
    HeldChange::restore(m_messages, held);
    ++m_messagesRev;
}

void MailStore::changeMessages(const QList<MessageSummary> &put, const QList<QString> &removed)
{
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
    for (const MessageSummary &message : list)
        m_messages.insert(message.id, message);
    m_lists.messagesInserted();
    ++m_keysRev;
    ++m_tabInputsRev;
    ++m_messagesRev;
    ++m_dataRev;
    announce(Property::messages);
}
