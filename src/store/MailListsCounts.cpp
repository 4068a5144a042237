#include "MailLists.h"

#include "MailTopic.h"
#include "SmartBoxCounts.h"
#include "UnicodeText.h"

// ---- smart-inbox tabs -------------------------------------------------------------------------

void MailLists::refreshTabs() const
{
    adoptWarmUp();
    if (m_tabsRev == m_source.tabInputsRev)
        return;
    m_tabCache.clear();
    m_verdictsHeld.clear();
    m_senderVotes = TabRules::votes(m_source.messages);
    m_tabsRev = m_source.tabInputsRev;
}

InboxCategory MailLists::tab(const MessageSummary &message) const
{
    refreshTabs();
    settleVerdicts();
    return judgedTab(message);
}

InboxCategory MailLists::judgedTab(const MessageSummary &message) const
{
    refreshTabs();
    const auto found = m_tabCache.constFind(message.id);
    if (found != m_tabCache.cend())
        return *found;
    const InboxCategory decided = decideTab(message);
    m_tabCache.insert(message.id, decided);
    return decided;
}

const QSet<QString> &MailLists::wroteTo() const
{
    adoptWarmUp();
    if (m_wroteToRev == m_source.tabInputsRev)
        return m_wroteToSet;
    m_wroteToSet = TabRules::addressesWrittenTo(m_source.messages, m_source.membership.roles(), ownAddresses());
    m_wroteToRev = m_source.tabInputsRev;
    return m_wroteToSet;
}

InboxCategory MailLists::decideTab(const MessageSummary &message) const
{
    if (!m_verdictsHeld.isEmpty()) {
        const QString sender = UnicodeText::qtLowered(message.from.email);
        const auto held = m_verdictsHeld.find(sender);
        if (held != m_verdictsHeld.end() && held->verdict != TabRules::votedTab(m_senderVotes, sender))
            held->judgedOtherwise = true;
    }
    return TabRules::decideTab(message, m_source.settings.senderTabs, [&] { return topic(message); }, wroteTo(),
                               m_senderVotes);
}

// ---- counts -----------------------------------------------------------------------------------

int MailLists::cachedCount(const CountKey &key, const std::function<int()> &compute) const
{
    if (m_countCacheRev != m_source.dataRev || m_countCache.isEmpty()) {
        m_countCache.clear();
        m_countCacheRev = m_source.dataRev;
        m_countCacheNow = m_source.membership.now();
    } else {
        catchUpClock();
    }
    const auto found = m_countCache.constFind(key);
    if (found != m_countCache.cend())
        return *found;
    const int count = compute();
    m_countCache.insert(key, count);
    return count;
}

bool MailLists::countsAsUnread(const MessageSummary &message) const
{
    if (message.seen)
        return false;
    if (!m_source.settings.smartInbox)
        return true;
    return m_source.settings.countUnreadIn.contains(tab(message));
}

void MailLists::tallyMessage(SidebarTally &tally, const MessageSummary &message, const MatchContext &context,
                             int sign) const
{
    tallyMessage(tally, message, context, [&] { return judgedTab(message); }, sign);
}

void MailLists::tallyMessage(SidebarTally &tally, const MessageSummary &message, const MatchContext &context,
                             const std::function<InboxCategory()> &tabOf, int sign)
{
    using Case = MailboxSelection::Case;
    // Unread mail counts in these views; everything they hold counts in the rest.
    static const QList<MailboxSelection> unreadViews{
        MailboxSelection::vips(),    MailboxSelection::needsReply(), MailboxSelection::allSent(),
        MailboxSelection::allArchive(), MailboxSelection::allTrash()};
    static const QList<MailboxSelection> wholeViews{MailboxSelection::starred(), MailboxSelection::snoozed(),
                                                    MailboxSelection::allDrafts(), MailboxSelection::allSpam()};
    if (!message.seen)
        tally.folders[{message.accountID, message.folderRawPath}] += sign;
    // Account inboxes are limited by the workspace, every other view by the narrower view scope.
    if (!context.workspaceScope.contains(message.accountID))
        return;
    const bool inView = context.scope.contains(message.accountID);
    const FolderRole role = context.role(message);
    // Every view counted here is decided by the context alone.
    const auto inScope = [&](const MailboxSelection &view) {
        return Membership::shownWhenHeld(message, view, context, role,
                                         Membership::heldInContext(message, view, context, role));
    };
    const auto counts = [&](const MailboxSelection &view) { return inView && inScope(view) ? sign : 0; };
    for (const MailboxSelection &view : wholeViews)
        tally.unified[size_t(view.kind())] += counts(view);
    if (message.seen)
        return;
    for (const MailboxSelection &view : unreadViews)
        tally.unified[size_t(view.kind())] += counts(view);
    const bool inAccountInbox = inScope(MailboxSelection::accountInbox(message.accountID));
    const bool inAllInboxes = counts(MailboxSelection::allInboxes()) != 0;
    if (!inAccountInbox && !inAllInboxes)
        return;
    const InboxCategory messageTab = tabOf();
    const bool unread = !context.smartInbox || context.countUnreadIn.contains(messageTab);
    const int counted = unread ? sign : 0;
    if (inAccountInbox) {
        tally.accountInbox[message.accountID] += counted;
        tally.accountInboxTabs[message.accountID][size_t(messageTab)] += sign;
    }
    if (inAllInboxes) {
        tally.unified[size_t(Case::allInboxes)] += counted;
        tally.allInboxesTabs[size_t(messageTab)] += sign;
    }
}

const SidebarTally &MailLists::sidebarTally() const
{
    adoptWarmUp();
    settleVerdicts();
    catchUpClock();
    if (m_tally.rev == m_source.dataRev)
        return m_tally;
    SidebarTally tally;
    tally.rev = m_source.dataRev;
    const MatchContext context = matchContext();
    tally.now = context.now;
    for (const MessageSummary &message : m_source.messages)
        tallyMessage(tally, message, context, 1);
    m_tally = std::move(tally);
    return m_tally;
}

int MailLists::unreadCount(const MailboxSelection &selection) const
{
    using Case = MailboxSelection::Case;
    const Case kind = selection.kind();
    if (kind == Case::scheduled)
        return int(m_source.scheduledCount());
    if (kind == Case::accountInbox)
        return sidebarTally().accountInbox.value(selection.accountID());
    if (MailboxSelection::unified(kind))
        return sidebarTally().unified[size_t(kind)];
    // Labels, smart folders, boxes and folders count their unread mail when asked, one pass each.
    return unseenCount(selection);
}

int MailLists::unseenCount(const MailboxSelection &selection) const
{
    return cachedCount({selection, std::nullopt, u"unseen"_qs}, [&] {
        const MatchContext context = matchContext();
        int count = 0;
        for (const MessageSummary &message : m_source.messages) {
            if (!message.seen && matches(message, selection, context))
                ++count;
        }
        return count;
    });
}

int MailLists::categoryUnread(InboxCategory category) const
{
    const SidebarTally &tally = sidebarTally();
    if (selection().kind() != MailboxSelection::Case::accountInbox)
        return tally.allInboxesTabs[size_t(category)];
    const auto found = tally.accountInboxTabs.constFind(selection().accountID());
    return found == tally.accountInboxTabs.cend() ? 0 : (*found)[size_t(category)];
}

int MailLists::allTabsUnread() const
{
    int sum = 0;
    for (InboxCategory category :
         {InboxCategory::primary, InboxCategory::updates, InboxCategory::promotions, InboxCategory::social})
        sum += categoryUnread(category);
    return sum;
}

int MailLists::folderUnread(const Folder &folder) const
{
    return sidebarTally().folders.value({folder.accountID, folder.rawPath});
}

// ---- smart boxes ------------------------------------------------------------------------------

QHash<SmartBox, int> MailLists::smartBoxCounts() const
{
    adoptWarmUp();
    catchUpClock();
    if (m_boxCounts && m_boxCounts->rev == m_source.dataRev)
        return m_boxCounts->counts;
    const MatchContext context = matchContext();
    QHash<SmartBox, int> counts = SmartBoxCounts::countAll(
        m_source.messages, context.scope, [&](const MessageSummary &message) { return context.role(message); },
        [this](const MessageSummary &message) { return topic(message); }, context.now);
    m_boxCounts = BoxCounts{m_source.dataRev, context.now, counts};
    return counts;
}

QList<SmartBox> MailLists::visibleSmartBoxes() const
{
    return ::visibleSmartBoxes(smartBoxCounts(), m_source.settings.hiddenSmartBoxes);
}
