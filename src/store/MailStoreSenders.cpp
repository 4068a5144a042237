// Blocking, unblocking and accepting senders, and the mail of blocked senders that arrives later.

#include "MailStore.h"
#include "UnicodeText.h"

namespace {

// The entry that blocks everyone at an address's domain: "@" and the part after the last "@"; a bare
// domain stands for itself.
QString domainEntry(const QString &lowered)
{
    const QStringList pieces = lowered.split(u'@', Qt::SkipEmptyParts);
    return u"@"_qs + (pieces.isEmpty() ? lowered : pieces.last());
}

// An entry names a lower-cased sender when it is that address, or a domain entry the address ends with.
bool names(const QString &entry, const QString &sender)
{
    return entry.startsWith(u'@') ? sender.endsWith(entry) : sender == entry;
}

} // namespace

bool MailStore::covers(const QList<QString> &entries, const QString &lowered)
{
    for (const QString &entry : entries) {
        if (entry == lowered || (entry.startsWith(u'@') && lowered.endsWith(entry)))
            return true;
    }
    return false;
}

bool MailStore::isBlocked(const QString &address) const
{
    return covers(m_settings.blockedSenders, UnicodeText::qtLowered(address));
}

QList<QString> MailStore::sentFrom(const QString &entry, FolderRole role, const QList<QString> &exceptCovered) const
{
    QList<QString> found;
    for (const MessageSummary *message : orderedMessages()) {
        const QString sender = UnicodeText::qtLowered(message->from.email);
        if (names(entry, sender) && role == this->role(*message) && !covers(exceptCovered, sender))
            found.append(message->id);
    }
    return found;
}

void MailStore::blockSender(const QString &address, bool wholeDomain)
{
    const QString lowered = UnicodeText::qtLowered(address);
    const QString entry = wholeDomain ? domainEntry(lowered) : lowered;
    // An empty entry would cover every message without a sender address, and an argument of at signs
    // alone names no domain: neither is a sender the user can mean.
    if (lowered.trimmed().isEmpty() || (wholeDomain && entry.mid(1).contains(u'@')))
        return;
    if (!m_settings.blockedSenders.contains(entry))
        changeSettings([&entry](AppSettings &settings) { settings.blockedSenders.append(entry); });

    const QList<QString> taken = sentFrom(entry, FolderRole::inbox, {});
    if (!taken.isEmpty())
        move(taken, FolderRole::spam, u"Blocked and moved to Spam"_qs);
    const QString title = wholeDomain ? u"Blocked everyone at "_qs + entry.mid(1) : u"Blocked "_qs + address;
    log(ActivityItem::Kind::blocked, title, u"Their mail goes to Spam."_qs);
}

void MailStore::unblock(const QString &entry)
{
    // Exactly the stored text: the settings list hands its entries back unchanged.
    if (m_settings.blockedSenders.contains(entry))
        changeSettings([&entry](AppSettings &settings) { settings.blockedSenders.removeAll(entry); });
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
        if (found == m_messages.cend() || !found->isNewSender)
            continue;
        MessageSummary message = *found;
        message.isNewSender = false;
        setMessage(message);
    }
    scheduleSave();
}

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
        systemMove(blocked, FolderRole::spam, u"Blocked"_qs);
    return kept;
}
