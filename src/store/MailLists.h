#pragma once

#include "BoxCounts.h"
#include "ClockTurns.h"
#include "CountKey.h"
#include "DaySection.h"
#include "HeldChange.h"
#include "ListItem.h"
#include "ListKey.h"
#include "Membership.h"
#include "MessageIndex.h"
#include "RowEdit.h"
#include "RowKey.h"
#include "SectionCache.h"
#include "SidebarTally.h"
#include "TabRules.h"
#include "TabTallies.h"
#include "ThreadHeads.h"
#include "WarmUp.h"
#include "WarmUpRevs.h"

#include "AppSettings.h"
#include "Folder.h"
#include "InboxCategory.h"
#include "ListFilter.h"
#include "MailTopic.h"
#include "MailboxSelection.h"
#include "MessageSummary.h"
#include "MessageTable.h"
#include "SmartBox.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

class MailStoreView;

// The list and count engine: the rows of the list shown, their sections and the edits a view replays, the id
// order and the message index, the counts of the sidebar and the smart boxes, the tabs, votes, written-to set
// and topics, and the warm-up that works all of them out for a whole table on worker threads.
//
// Invariants:
// - every cache is that of the table and revisions the Source holds now, or carries the revision it was made
//   at and is worked out again when read: no read answers for a table that has changed since;
// - a single change followed (`follow`) leaves the caches as a rebuild from the changed table would make
//   them (rows, row edits, counts, tabs, boxes), at any age: memberships that move with the clock are judged
//   again, message by message, for the messages whose turn (ClockTurns) came since a cache was judged;
// - the row edits since a mark, replayed onto the rows read at that mark, give the rows of now; a rebuild
//   skips a mark, so no earlier mark stays valid;
// - a warm-up's result is taken over only for the revisions it started at; a change made while it runs is
//   held and made again on its result, unless something else moved a revision meanwhile;
// - the table is written only through the Outlet.
class MailLists
{
public:
    using MatchContext = Membership::MatchContext;

    // What the lists are worked out from. The table and the revisions are the root's own fields, read by
    // reference in every hot loop.
    struct Source
    {
        const MessageTable &messages;
        // Raised with every change of mail, accounts, folders or settings.
        const std::int64_t &dataRev;
        // Raised when the set of ids changes.
        const std::int64_t &keysRev;
        // Raised when stored messages may have moved in memory.
        const std::int64_t &messagesRev;
        // Raised when anything a tab decision reads changes.
        const std::int64_t &tabInputsRev;
        // Raised with every change of accounts, folders or workspaces.
        const std::int64_t &lookupsRev;
        const AppSettings &settings;
        const Membership &membership;
        // The view shown: the tab, all tabs, the filter, the selection and the search.
        const InboxCategory &category;
        const bool &allTabs;
        const ListFilter &filter;
        std::function<const MailboxSelection &()> selection;
        std::function<const QString &()> searchText;
        std::function<bool()> searchActive;
        std::function<QSet<QString>()> ownAddresses;
        // What searches match against.
        const MailStoreView &view;
        // How many outgoing messages the Scheduled view lists.
        std::function<qsizetype()> scheduledCount;
    };

    struct Outlet
    {
        // A warm-up was taken over after views had shown what they had meanwhile.
        std::function<void()> warmUpEnded;
        // Writes one message to the table (no `before`: added; no `after`: removed) with its revisions and
        // save notes; `tabInputsMove`: other messages' tabs may move with it.
        std::function<void(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                           bool tabInputsMove)>
            write;
        // Puts the records the held changes replaced back into the table, newest change first.
        std::function<void(const QList<HeldChange> &held)> restore;
    };

    MailLists(Source source, Outlet outlet);

    // ---- changes of the table ----
    // One message added (no `before`), changed, or removed (no `after`), written through the Outlet. The list,
    // the counts, the id order and the tabs that were current before are brought up to date for it instead of
    // rebuilt; a click, a flag, a label, a move or a new message then costs the window no pass over the whole
    // table.
    void follow(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after);
    // `follow`, without waiting for a running warm-up: the change is held for it.
    void followOrHold(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after);
    // The table was replaced in whole: the topics of ids gone and the index are dropped, and a warm-up starts.
    void tableReplaced();
    // A whole account's messages went into the table at once: the index is made again when next read. The
    // caller starts the warm-up once the table is complete.
    void messagesInserted()
    {
        dropIndex();
        m_clockTurns.reset();
    }
    // A message left the table within a batch taken in whole.
    void messageRemoved(const QString &id)
    {
        m_topicCache.remove(id);
        m_clockTurns.reset();
    }
    void startWarmUp() const;
    // Waits for the running warm-up and takes it over, and the one it was to be followed by.
    void adoptWarmUp() const;

    // ---- warm-up ----
    // How many warm-ups of a whole table have started (tests count them).
    std::int64_t warmUpsStarted() const { return m_warmUpsStarted; }
    // A warm-up of a whole table is running: the list and the counts, read now, would wait for it.
    bool warmingUp() const;

    // ---- list ----
    const QList<ListItem> &listItems() const;
    const QList<DaySection> &listSections() const;
    // While a warm-up works out the whole list, the rows it will begin with, about `count` of them, worked out
    // from the newest messages without waiting for it. None when no warm-up runs, when the list is already
    // known, or when the list reads the store itself (smart folders, smart boxes, searches).
    std::optional<QList<ListItem>> firstRows(qsizetype count) const;
    // Whether the list shown holds no row; while a warm-up works the whole list out, answered without waiting
    // for it where `firstRows` could give rows.
    bool listEmpty() const;
    // How many times the rows were rebuilt or a row was brought up to date in place.
    std::int64_t listCacheRev() const { return m_listCacheRev; }
    // Where the rows stand now in their changes, read after listItems().
    std::int64_t rowEditMark() const { return m_rowEditBase + m_rowEditLog.size(); }
    // The changes to the rows since `mark`; none when the list was built afresh since or they are no
    // longer kept, and its reader must walk the whole list.
    std::optional<std::span<const RowEdit>> rowEditsSince(std::int64_t mark) const;
    // Every stored message in a fixed order (by id), so equal sort keys never fall back on hash order.
    const QList<const MessageSummary *> &orderedMessages() const;
    const MessageIndex &messageIndex() const;

    // ---- counts ----
    int unreadCount(const MailboxSelection &selection) const;
    int unseenCount(const MailboxSelection &selection) const;
    int categoryUnread(InboxCategory category) const;
    int allTabsUnread() const;
    int folderUnread(const Folder &folder) const;
    bool countsAsUnread(const MessageSummary &message) const;

    // ---- smart boxes ----
    // Distinct messages per box in the current scope, read or unread; empty boxes have no entry.
    QHash<SmartBox, int> smartBoxCounts() const;
    // The boxes the sidebar shows, in their fixed order: not hidden and holding something.
    QList<SmartBox> visibleSmartBoxes() const;

    // ---- smart-inbox tabs and topics ----
    InboxCategory tab(const MessageSummary &message) const;
    const QSet<QString> &wroteTo() const;
    // Cached per message id; recomputed when the subject, category or code presence changed.
    std::optional<MailTopic> topic(const MessageSummary &message) const;

    // ---- conversations ----
    // The ids with the other messages of their conversations the selection shows, while grouping is on.
    QList<QString> expand(const QList<QString> &ids) const;
    // The messages of the message's conversation in its account outside Spam and Trash, oldest first, one per
    // copy.
    QList<MessageSummary> conversation(const MessageSummary &message) const;

private:
    const MailboxSelection &selection() const { return m_source.selection(); }
    const QString &searchText() const { return m_source.searchText(); }
    bool searchActive() const { return m_source.searchActive(); }
    QSet<QString> ownAddresses() const { return m_source.ownAddresses(); }
    MatchContext matchContext() const { return m_source.membership.matchContext(); }
    bool matches(const MessageSummary &message, const MailboxSelection &selection, const MatchContext &context) const
    {
        return m_source.membership.matches(message, selection, context);
    }
    FolderRole role(const MessageSummary &message) const { return m_source.membership.role(message); }

    // The key the list of the current selection is cached under.
    ListKey currentListKey() const;
    // Whether the list of `key` shows the message, for a selection the context decides; `tabOf` is asked only
    // when the list shows one tab of the inboxes (`byTab`) and the other rules hold.
    template <typename TabOf>
    static bool listedInContext(const MessageSummary &message, const ListKey &key, const MatchContext &context,
                                bool byTab, TabOf &&tabOf)
    {
        return Membership::matchesInContext(message, key.selection, context)
            && Membership::passesFilter(message, context.filter, context)
            && (!byTab || tabOf() == key.category);
    }
    // Whether the view of `key` lists a message, judged while a warm-up runs: the tabs from the tallies it
    // worked out first, the topics of the messages asked about only.
    std::function<bool(const MessageSummary &)> listedBeforeWarmUp(const ListKey &key, const MatchContext &context,
                                                                   const QSet<QString> &own) const;
    // `heads`, when given, gets the heads of a list of conversations.
    QList<ListItem> buildListItems(ThreadHeads *heads = nullptr) const;
    // The rows of a list from its messages in id order, and the heads of its conversations into `heads` when
    // given. Reads only its arguments, so that the warm-up can build the first list on a worker.
    static QList<ListItem> group(const QList<const MessageSummary *> &messages, const MatchContext &context,
                                 bool conversations, const QSet<QString> &own, ThreadHeads *heads = nullptr);
    // The row of one conversation's listed messages, given in id order.
    static ListItem rowOf(std::span<const MessageSummary *const> thread, const QSet<QString> &own);
    // Rows are ordered pinned first, newest first, then by the id of the message heading them.
    static bool rowBefore(const MessageSummary &a, const MessageSummary &b);
    // The list of the selection shows one tab of the inboxes.
    static bool listsByTab(const MailboxSelection &selection, const AppSettings &settings, bool allTabs);
    InboxCategory decideTab(const MessageSummary &message) const;
    // The cached tab, as the tally and the cached list counted it: the mail of a sender whose votes moved is
    // judged again only once the votes are read (settleVerdicts).
    InboxCategory judgedTab(const MessageSummary &message) const;
    // Judges again the mail of the senders whose verdict moved since their votes first changed, keeping the
    // tally in step; a list of one tab is built afresh when another message changed tab.
    void settleVerdicts() const;
    // Judges the cached tabs of the sender's mail but `except` again, keeping the tally in step when `context`
    // is given. Returns whether one moved.
    bool rejudgeSender(const QString &sender, const QString &except, const MatchContext *context) const;
    // Lets the message index go, freed on a worker: at 200,000 messages freeing it is a stall of its own.
    void dropIndex() const;
    // `tableAsRead`: the table holds what the warm-up read, so the message index it made fits it.
    void takeWarmUp(WarmUp result, bool tableAsRead) const;
    WarmUpRevs warmUpRevs() const
    {
        return {m_source.keysRev, m_source.tabInputsRev, m_source.lookupsRev, m_source.dataRev};
    }
    // Puts the table back as the warm-up read it, takes the result over and makes the held changes again.
    void replayHeld(WarmUp result);
    void refreshTabs() const;
    int cachedCount(const CountKey &key, const std::function<int()> &compute) const;
    const SidebarTally &sidebarTally() const;
    // Adds (sign 1) or takes away (sign -1) one message's share of the tally.
    void tallyMessage(SidebarTally &tally, const MessageSummary &message, const MatchContext &context, int sign) const;
    // The same on any thread: `tabOf` is asked only for unread inbox mail.
    static void tallyMessage(SidebarTally &tally, const MessageSummary &message, const MatchContext &context,
                             const std::function<InboxCategory()> &tabOf, int sign);
    // The change marks one message read or unread and touches nothing else.
    static bool onlyReadStateDiffers(const MessageSummary &before, const MessageSummary &after);
    static MessageIndex indexOf(const MessageTable &messages);
    // Whether the tabs can follow the change in place: a message leaving the Sent folder may take an
    // address off the written-to set, which only a recount can tell.
    bool tabsFollow(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after) const;
    // Updates the sender votes and the written-to set; the cached tabs of the mail of senders newly written to
    // are judged again at once, keeping the tally in step when `context` is given, those of senders whose votes
    // moved when the votes are next read. Returns whether another message moved tab.
    bool carryTabsOver(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                       const MatchContext *context);
    // The boxes held by a message's copies in scope together, one bit per box.
    quint16 keyBoxes(const MessageSummary &message, const MatchContext &context) const;
    void carryBoxesOver(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                        MatchContext &context, std::optional<std::array<quint16, 2>> &heldBefore);
    // Rows of a list without conversations: the message's row leaves, moves or arrives. False when the rows
    // depend on more than the message (a search), and the list must be rebuilt.
    bool carryRowOver(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                      bool listedBefore, const MatchContext &context);
    // Rows of a list of conversations: notes the conversations whose rows the change may alter (the
    // message's own before and after, and those of its copies, whose fold it may decide). False for a search.
    bool carryThreadsOver(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after);
    // Works the rows of the noted conversations out again from the table, in place where a row keeps its
    // head and its place, else as rows taken out and put in.
    void regroupThreads() const;
    // The row the conversation makes in the cached list now; none when none of its messages is listed.
    std::optional<ListItem> threadRow(const QString &key, const MatchContext &context, const QSet<QString> &own) const;
    // Whether the listed message stays when copies of it in several folders fold into one.
    bool keptCopy(const MessageSummary &message, const MatchContext &context) const;
    // Forgets what was carried over into the cached list, which has just been built or replaced.
    void listReplaced() const;
    // The same for new rows that differ from the cached ones by `edits`, which readers follow instead.
    void listFollowed(const QList<RowEdit> &edits) const;
    // Where the cached list holds the row headed by `id` with that pin and date, found by halving: the rows
    // are in `rowBefore` order. None when it holds no such row.
    std::optional<qsizetype> rowAt(const QString &id, const RowKey &key) const;
    bool listed(const MessageSummary &message, const MatchContext &context) const;
    // Of copies of one message in several folders, the inbox copy heads their shared row, then any other, then
    // the archive's; the lower rank wins, equal ranks go to the first id.
    static int duplicateRank(FolderRole role);
    // Merges the row edits carried over since the list was last read into the cached rows, in one pass.
    void settleRows() const;
    // Merges the ids added and removed since the id order was last read into it.
    void settleOrder() const;
    // The cached list shows one tab of the inboxes.
    bool listedByTab() const;
    void carryListOver(const MessageSummary &after, std::int64_t previousRev);
    // Brings the caches of the current data revision, judged at some earlier moment, to the clock of now:
    // only the messages whose membership turned since are judged again.
    void catchUpClock() const;
    // Applies to the smart boxes' counts one key's boxes as they were and as they are, one bit per box.
    void moveBoxes(quint16 was, quint16 is) const;
    void noteRowEdit(RowEdit::Kind kind, qsizetype index) const;

    Source m_source;
    Outlet m_outlet;

    mutable std::int64_t m_orderKeysRev = -1;
    mutable std::int64_t m_orderRev = -1;
    mutable QList<QString> m_orderIDs;
    // Ids that left or joined the table since the id order was last read, merged into it in one pass.
    mutable QSet<QString> m_orderTaken;
    mutable QSet<QString> m_orderPut;
    mutable QList<const MessageSummary *> m_order;
    mutable std::optional<std::pair<ListKey, QList<ListItem>>> m_listCache;
    mutable double m_listBuiltAt = 0;
    // Rows that left the cached list (by head id, with the pin and date they stand under) and rows that joined
    // it, not yet merged: a change to many messages then moves the list's rows once, when it is next read, not
    // once per message.
    mutable QHash<QString, RowKey> m_rowsTaken;
    mutable QHash<QString, ListItem> m_rowsPut;
    // Conversations whose rows in the cached list a change may have altered, by thread key, worked out again
    // when the list is next read; and the heads of the cached list's conversations, made with its rows.
    mutable QSet<QString> m_threadsTouched;
    mutable ThreadHeads m_headOfThread;
    mutable std::int64_t m_listCacheRev = 0;
    mutable std::optional<SectionCache> m_sectionCache;
    // The changes made to the cached rows since it was built, which readers replay instead of walking every
    // row; `m_rowEditBase` is the mark of the first. A rebuild skips a mark, so no earlier one stays valid.
    mutable QList<RowEdit> m_rowEditLog;
    mutable std::int64_t m_rowEditBase = 0;
    mutable QHash<CountKey, int> m_countCache;
    mutable double m_countCacheNow = 0;
    mutable std::optional<MessageIndex> m_index;
    // The turns of the table's messages, made when first needed after a whole table changed.
    mutable std::optional<ClockTurns> m_clockTurns;
    mutable bool m_catchingUp = false;
    mutable SidebarTally m_tally;
    mutable std::optional<BoxCounts> m_boxCounts;
    mutable std::int64_t m_countCacheRev = -1;
    mutable std::int64_t m_tabsRev = -1;
    mutable QHash<QString, InboxCategory> m_tabCache;
    mutable TabRules::Votes m_senderVotes;
    // The senders whose votes moved since their mail's tabs were judged, with the verdict those tabs were judged
    // under. An archive takes each message's vote away and puts it back under the new id, which leaves the
    // verdict where it was: judging the sender's mail at each step would walk it twice per message for nothing.
    struct HeldVerdict {
        std::optional<InboxCategory> verdict;
        // A message of the sender was judged under another verdict meanwhile.
        bool judgedOtherwise = false;
    };
    mutable QHash<QString, HeldVerdict> m_verdictsHeld;
    mutable std::int64_t m_wroteToRev = -1;
    mutable QSet<QString> m_wroteToSet;
    mutable QHash<QString, TabRules::TopicEntry> m_topicCache;
    mutable std::optional<QFuture<WarmUp>> m_warmUp;
    // The tallies of the table the running warm-up read, worked out first: the first rows read them too.
    mutable QFuture<TabTallies> m_warmUpTallies;
    // The single changes made while the warm-up runs, and the revisions the last of them left (those the
    // warm-up started at before the first); none once something else moved a revision, and the changes
    // made until then are not made again.
    mutable QList<HeldChange> m_heldChanges;
    mutable std::optional<WarmUpRevs> m_heldRevs;
    // A whole batch came while the warm-up ran: another follows it.
    mutable bool m_warmUpAgain = false;
    mutable std::int64_t m_warmUpsStarted = 0;
    // Where the end of a warm-up is handled: on the owner's thread, never after the part.
    mutable QObject m_warmUpEnds;
};
