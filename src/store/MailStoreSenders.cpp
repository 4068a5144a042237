// Blocking, unblocking and accepting senders, and the mail of blocked senders that arrives later.

#include "BlockList.h"
#include "MailStore.h"
#include "UnicodeText.h"

bool MailStore::covers(const QList<QString> &entries, const QString &lowered)
{
    return BlockList::covers(entries, lowered);
}

bool MailStore::isBlocked(const QString &address) const
{
    // Entries are matched against the lowered address, so letter case in the incoming address
    // makes no difference.
    return covers(m_settings.blockedSenders, UnicodeText::qtLowered(address));
}

// Scans the messages in list order and keeps an id when the entry covers its lowered sender, the
// message sits in the given role, and no entry of exceptCovered covers that sender.
QList<QString> MailStore::sentFrom(const QString &entry, FolderRole role, const QList<QString> &exceptCovered) const
{
    QList<QString> found;
    for (const MessageSummary *message : orderedMessages()) {
        const QString sender = UnicodeText::qtLowered(message->from.email);
        if (BlockList::covers(entry, sender) && role == this->role(*message) && !covers(exceptCovered, sender))
            found.append(message->id);
    }
    return found;
}

void MailStore::blockSender(const QString &address, bool wholeDomain)
{
    // When BlockList gives no entry for the address, nothing is stored, moved or logged.
    const std::optional<QString> blocked = BlockList::entryFor(address, wholeDomain);
    if (!blocked)
        return;
    const QString &entry = *blocked;
    // The entry is appended only once, however often the same sender is blocked.
    if (!m_settings.blockedSenders.contains(entry))
        changeSettings([&entry](AppSettings &settings) { settings.blockedSenders.append(entry); });

    const QList<QString> taken = sentFrom(entry, FolderRole::inbox, {});
    if (!taken.isEmpty())
        move(taken, FolderRole::spam, u"Blocked and moved to Spam"_qs);
    // For a whole domain the title drops the entry's first character.
    const QString title = wholeDomain ? u"Blocked everyone at "_qs + entry.mid(1) : u"Blocked "_qs + address;
    log(ActivityItem::Kind::blocked, title, u"Their mail goes to Spam."_qs);
}

void MailStore::unblock(const QString &entry)
{
    // Exactly the stored text: the settings list hands its entries back unchanged.
    if (m_settings.blockedSenders.contains(entry))
        changeSettings([&entry](AppSettings &settings) { settings.blockedSenders.removeAll(entry); });
    // Reads the blocked list after the removal, so spam from senders that another remaining entry
    // still covers stays in spam.
    const QList<QString> taken = sentFrom(UnicodeText::qtLowered(entry), FolderRole::spam, m_settings.blockedSenders);
    if (!taken.isEmpty())
        move(taken, FolderRole::inbox, u"Unblocked and moved to Inbox"_qs);
    scheduleSave();
}

void MailStore::acceptSender(const QString &address)
{
    const QString lowered = UnicodeText::qtLowered(address);
    QSet<QString> known = m_knownSenders;
    known.insert(lowered);
    setKnownSenders(std::move(known));
    // A copy: setMessage keeps the index up to date while the loop runs.
    const QSet<QString> sent = messageIndex().bySender.value(lowered);
    for (const QString &id : sent) {
        const auto found = std::as_const(m_messages).constFind(id);
        // Ids that the index holds but the table lacks, and messages no longer marked new, are
        // skipped.
        if (found == m_messages.cend() || !found->isNewSender)
            continue;
        MessageSummary message = *found;
        message.isNewSender = false;
        setMessage(message);
    }
    scheduleSave();
}

// Keeps the arrivals in their order minus those from blocked senders, which go to spam in a single
// systemMove call.
QList<MessageSummary> MailStore::divertBlocked(const QList<MessageSummary> &arrived)
{
    QList<QString> blocked;
    QList<MessageSummary> kept;
    for (const MessageSummary &message : arrived) {
        if (isBlocked(message.from.email))
            blocked.append(message.id);
        else
            kept.append(message);
    }
    if (!blocked.isEmpty())
        m_mover.systemMove(blocked, FolderRole::spam, u"Blocked"_qs);
    return kept;
}
