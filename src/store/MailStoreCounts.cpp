#include "MailStore.h"

#include "MailTopic.h"

// ---- smart-inbox tabs -------------------------------------------------------------------------

void MailStore::addVote(QHash<QString, SenderVotes> &tallies, const MessageSummary &message)
{
    const QString sender = message.from.email.toLower();
    if (sender.isEmpty())
        return;
    SenderVotes &tally = tallies[sender];
    ++tally.total;
    ++tally.byCategory[message.category];
    if (message.category == InboxCategory::primary
        || (message.important && message.category != InboxCategory::promotions))
        ++tally.primary;
}

void MailStore::refreshTabs() const
{
    if (m_tabsRev == m_dataRev)
        return;
    m_tabCache.clear();
    m_senderVotes = votes(m_messages);
    m_tabsRev = m_dataRev;
}

InboxCategory MailStore::tab(const MessageSummary &message) const
{
    refreshTabs();
    const auto found = m_tabCache.constFind(message.id);
    if (found != m_tabCache.cend())
        return *found;
    const InboxCategory decided = decideTab(message);
    m_tabCache.insert(message.id, decided);
    return decided;
}

const QSet<QString> &MailStore::wroteTo() const
{
    if (m_wroteToRev == m_dataRev)
        return m_wroteToSet;
    QSet<QString> written;
    for (const MessageSummary &message : m_messages) {
        if (role(message) != FolderRole::sent)
            continue;
        for (const MailAddress &address : message.to)
            written.insert(address.email.toLower());
        for (const MailAddress &address : message.cc)
            written.insert(address.email.toLower());
    }
    for (const QString &own : ownAddresses())
        written.remove(own);
    written.remove(QString());
    m_wroteToSet = std::move(written);
    m_wroteToRev = m_dataRev;
    return m_wroteToSet;
}

InboxCategory MailStore::decideTab(const MessageSummary &message) const
{
    const QString sender = message.from.email.toLower();
    const auto chosen = m_settings.senderTabs.constFind(sender);
    if (chosen != m_settings.senderTabs.cend())
        return *chosen;
    if (message.code)
        return InboxCategory::primary;
    if (topic(message) == MailTopic::security)
        return InboxCategory::primary;
    if (wroteTo().contains(sender))
        return InboxCategory::primary;
    const auto tally = m_senderVotes.constFind(sender);
    if (tally != m_senderVotes.cend() && tally->total > 1) {
        if (2 * tally->primary >= tally->total)
            return InboxCategory::primary;
        // Ties go to the raw value that sorts first as text.
        InboxCategory best = InboxCategory::primary;
        int bestCount = -1;
        for (InboxCategory each : {InboxCategory::promotions, InboxCategory::social, InboxCategory::updates}) {
            const int count = tally->byCategory.value(each);
            if (count > bestCount) {
                best = each;
                bestCount = count;
            }
        }
        return best;
    }
    if (message.important && message.category != InboxCategory::promotions)
        return InboxCategory::primary;
    return message.category;
}

// ---- counts -----------------------------------------------------------------------------------

int MailStore::cachedCount(const CountKey &key, const std::function<int()> &compute) const
{
    if (m_countCacheRev != m_dataRev) {
        m_countCache.clear();
        m_countCacheRev = m_dataRev;
    }
    const auto found = m_countCache.constFind(key);
    if (found != m_countCache.cend())
        return *found;
    const int count = compute();
    m_countCache.insert(key, count);
    return count;
}

bool MailStore::countsAsUnread(const MessageSummary &message) const
{
    if (message.seen)
        return false;
    if (!m_settings.smartInbox)
        return true;
    return m_settings.countUnreadIn.contains(tab(message));
}

int MailStore::unreadCount(const MailboxSelection &selection) const
{
    using Case = MailboxSelection::Case;
    if (selection.kind() == Case::scheduled)
        return int(scheduledMessages().size());
    return cachedCount({selection, std::nullopt, std::nullopt}, [&] {
        const MatchContext context = matchContext();
        const Case kind = selection.kind();
        const bool inbox = kind == Case::accountInbox || kind == Case::allInboxes;
        const bool everything =
            kind == Case::starred || kind == Case::snoozed || kind == Case::allDrafts || kind == Case::allSpam;
        int count = 0;
        for (const MessageSummary &message : m_messages) {
            if (inbox) {
                if (!message.seen && matches(message, selection, context) && countsAsUnread(message))
                    ++count;
            } else if ((everything || !message.seen) && matches(message, selection, context)) {
                ++count;
            }
        }
        return count;
    });
}

int MailStore::unseenCount(const MailboxSelection &selection) const
{
    return cachedCount({selection, std::nullopt, u"unseen"_qs}, [&] {
        const MatchContext context = matchContext();
        int count = 0;
        for (const MessageSummary &message : m_messages) {
            if (!message.seen && matches(message, selection, context))
                ++count;
        }
        return count;
    });
}

int MailStore::categoryUnread(InboxCategory category) const
{
    using Case = MailboxSelection::Case;
    const bool inbox = m_selection.kind() == Case::accountInbox || m_selection.kind() == Case::allInboxes;
    const MailboxSelection mailbox = inbox ? m_selection : MailboxSelection::allInboxes();
    return cachedCount({mailbox, category, std::nullopt}, [&] {
        const MatchContext context = matchContext();
        int count = 0;
        for (const MessageSummary &message : m_messages) {
            if (!message.seen && matches(message, mailbox, context) && tab(message) == category)
                ++count;
        }
        return count;
    });
}

int MailStore::allTabsUnread() const
{
    int sum = 0;
    for (InboxCategory category :
         {InboxCategory::primary, InboxCategory::updates, InboxCategory::promotions, InboxCategory::social})
        sum += categoryUnread(category);
    return sum;
}

int MailStore::folderUnread(const Folder &folder) const
{
    return cachedCount({MailboxSelection::folder(folder.accountID, folder.rawPath), std::nullopt, u"raw"_qs}, [&] {
        int count = 0;
        for (const MessageSummary &message : m_messages) {
            if (!message.seen && message.accountID == folder.accountID && message.folderRawPath == folder.rawPath)
                ++count;
        }
        return count;
    });
}
