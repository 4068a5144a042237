#include "MailLists.h"

#include "SmartBoxCounts.h"
#include "WaitedPool.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {

// Below this many messages the main thread works everything out faster than a worker hands it over.
constexpr qsizetype warmUpMessages = 2000;
// Messages per slice of the worker's parallel part: large enough that handing a slice over costs little.
constexpr qsizetype warmUpSlice = 4096;

// Past this many differences from the rows shown, a reader walks the new rows anyway.
constexpr qsizetype maxRowEdits = 256;

// What turns `from` into `to` in the terms of the row edit log: rows that keep their place and differ, and the
// stretch between the rows that stay at either end taken out and put in anew. None when that is much.
std::optional<QList<RowEdit>> rowEditsBetween(const QList<ListItem> &from, const QList<ListItem> &to)
{
    using Kind = RowEdit::Kind;
    const qsizetype common = std::min(from.size(), to.size());
    qsizetype prefix = 0;
    while (prefix < common && from[prefix].message.id == to[prefix].message.id)
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix && from[from.size() - 1 - suffix].message.id == to[to.size() - 1 - suffix].message.id)
        ++suffix;
    const qsizetype removed = from.size() - prefix - suffix;
    const qsizetype inserted = to.size() - prefix - suffix;
    if (removed + inserted > maxRowEdits)
        return std::nullopt;
    QList<RowEdit> edits;
    const auto compare = [&](qsizetype fromAt, qsizetype toAt) {
        if (!(from[fromAt] == to[toAt]))
            edits.append({Kind::replaced, toAt});
        return edits.size() <= maxRowEdits;
    };
    for (qsizetype i = 0; i < prefix; ++i) {
        if (!compare(i, i))
            return std::nullopt;
    }
    for (qsizetype i = prefix + removed - 1; i >= prefix; --i)
        edits.append({Kind::removed, i});
    for (qsizetype i = prefix; i < prefix + inserted; ++i)
        edits.append({Kind::inserted, i});
    for (qsizetype i = 1; i <= suffix; ++i) {
        if (!compare(from.size() - i, to.size() - i))
            return std::nullopt;
    }
    return edits;
}

// Frees what a cache held on a worker: freeing a table-sized index, list or hash on the main thread stalls the
// window as long as building it would.
template <typename T>
void freeOnWorker(T &value)
{
    auto owned = std::make_shared<T>(std::move(value));
    value = T();
    QThreadPool::globalInstance()->start([held = std::move(owned)]() mutable { held.reset(); });
}

} // namespace

void MailLists::dropIndex() const
{
    freeOnWorker(m_index);
}

void MailLists::startWarmUp() const
{
    if (m_source.messages.size() < warmUpMessages) {
        m_warmUp.reset();
        m_warmUpAgain = false;
        return;
    }
    // A run of batches (a backfill) keeps one warm-up going, never waits for it: the next one starts when it
    // ends, from the table as it is then.
    if (m_warmUp && !m_warmUp->isFinished()) {
        m_warmUpAgain = true;
        return;
    }
    m_warmUpAgain = false;
    // A finished warm-up hands its topics on, so a run of batches works out each message once.
    if (m_warmUp)
        adoptWarmUp();
    m_heldChanges.clear();
    m_heldRevs = warmUpRevs();
    WarmUp keys;
    keys.keysRev = m_source.keysRev;
    keys.tabInputsRev = m_source.tabInputsRev;
    keys.lookupsRev = m_source.lookupsRev;
    keys.dataRev = m_source.dataRev;
    // The list shown now is built as well unless its answer reads the store (smart folders, smart boxes,
    // searches); the first list then only takes it over.
    struct Shown {
        ListKey key;
        MatchContext context;
        bool byTab = false;
        bool conversations = false;
    };
    std::optional<Shown> shown;
    if (Membership::contextDecides(selection()) && !searchActive())
        shown = Shown{currentListKey(), matchContext(), listsByTab(selection(), m_source.settings, m_source.allTabs),
                      m_source.settings.groupConversations};
    // The rows cached for the same view, which the new ones are told apart from on the worker: a reader of
    // them then follows a few changes instead of comparing every row.
    QList<ListItem> previous;
    if (shown && m_listCache && m_rowsTaken.isEmpty() && m_rowsPut.isEmpty() && m_threadsTouched.isEmpty()) {
        ListKey view = m_listCache->first;
        view.rev = shown->key.rev;
        if (view == shown->key) {
            previous = m_listCache->second;
            keys.shownListRev = m_listCacheRev;
        }
    }
    // Copies share their storage with the store's tables until the store next writes to one of them.
    m_warmUpTallies = QtConcurrent::run(&waitedPool(), [messages = m_source.messages, roles = m_source.membership.roles(),
                                                       own = ownAddresses()]() mutable {
        TabTallies tallies{TabRules::votes(messages), TabRules::addressesWrittenTo(messages, roles, own)};
        messages = {};
        roles = {};
        return tallies;
    });
    m_warmUp = QtConcurrent::run([keys, shown, context = matchContext(), messages = m_source.messages, roles = m_source.membership.roles(),
                                  own = ownAddresses(), senderTabs = m_source.settings.senderTabs,
                                  known = m_topicCache, previous, tallied = m_warmUpTallies]() mutable {
        WarmUp result = std::move(keys);

        QList<const MessageSummary *> order;
        order.reserve(messages.size());
        // Read through a const view: a non-const loop would copy the whole shared table.
        for (const MessageSummary &message : std::as_const(messages))
            order.append(&message);
        std::sort(order.begin(), order.end(),
                  [](const MessageSummary *a, const MessageSummary *b) { return a->id < b->id; });
        result.orderIDs.reserve(order.size());
        for (const MessageSummary *message : std::as_const(order))
            result.orderIDs.append(message->id);

        // The index a later single change reads is built beside the slices.
        QFuture<MessageIndex> indexed = QtConcurrent::run(&waitedPool(), [&messages] { return indexOf(messages); });
        // Topics and tabs, the costly part, are worked out in slices on the pool's other threads as well.
        const TabTallies tallies = tallied.result();
        result.votes = tallies.votes;
        result.wroteTo = tallies.wroteTo;
        QList<std::pair<qsizetype, qsizetype>> slices;
        for (qsizetype from = 0; from < order.size(); from += warmUpSlice)
            slices.append({from, std::min(order.size(), from + warmUpSlice)});
        struct Decided {
            TabRules::TopicEntry topic;
            InboxCategory tab;
            bool listed;
        };
        const auto decide = [&](const std::pair<qsizetype, qsizetype> &slice) {
            QList<Decided> decided;
            decided.reserve(slice.second - slice.first);
            for (qsizetype i = slice.first; i < slice.second; ++i) {
                const MessageSummary &message = *order[i];
                // A batch of new mail leaves most topics as they were: only new or changed messages are read.
                const auto cached = known.constFind(message.id);
                const std::optional<MailTopic> topic
                    = cached != known.cend() && cached->matches(message) ? cached->topic : topicOf(message);
                const InboxCategory tab =
                    TabRules::decideTab(message, senderTabs, [&] { return topic; }, result.wroteTo, result.votes);
                const bool listed
                    = shown && listedInContext(message, shown->key, shown->context, shown->byTab, [tab] { return tab; });
                decided.append({TabRules::TopicEntry::of(message, topic), tab,
                                listed});
            }
            return decided;
        };
        const QList<QList<Decided>> sliced = QtConcurrent::blockingMapped<QList<QList<Decided>>>(&waitedPool(), slices, decide);
        // The sidebar's counts, beside the list: after a whole table arrives the first click would otherwise
        // recount every message on the main thread.
        QFuture<std::pair<SidebarTally, QHash<SmartBox, int>>> counted = QtConcurrent::run(&waitedPool(), [&, rev = result.dataRev] {
            SidebarTally tally;
            tally.rev = rev;
            tally.now = context.now;
            SmartBoxCounts boxes(context.now);
            const bool anyInScope = !context.scope.isEmpty();
            qsizetype at = 0;
            for (const QList<Decided> &decided : sliced) {
                for (const Decided &each : decided) {
                    const MessageSummary &message = *order[at++];
                    tallyMessage(tally, message, context, [&each] { return each.tab; }, 1);
                    if (anyInScope && context.scope.contains(message.accountID))
                        boxes.add(message, context.role(message), [&each](const MessageSummary &) { return each.topic.topic; });
                }
            }
            return std::pair{std::move(tally), boxes.counts()};
        });
        result.topics.reserve(order.size());
        result.tabs.reserve(order.size());
        QList<const MessageSummary *> listed;
        qsizetype next = 0;
        for (const QList<Decided> &decided : sliced) {
            for (const Decided &each : decided) {
                const MessageSummary *message = order[next++];
                result.topics.insert(message->id, each.topic);
                result.tabs.insert(message->id, each.tab);
                if (each.listed)
                    listed.append(message);
            }
        }
        if (shown) {
            result.listBuiltAt = shown->context.now;
            result.list.emplace(shown->key, group(listed, shown->context, shown->conversations, own, &result.heads));
            if (result.shownListRev >= 0)
                result.rowEdits = rowEditsBetween(previous, result.list->second);
        }
        result.index = indexed.result();
        std::tie(result.tally, result.boxCounts) = counted.takeResult();
        // The shares of the store's tables go before the result is handed over: the change that takes the
        // result over then writes to tables nobody else holds, instead of copying them.
        messages = {};
        roles = {};
        context = {};
        known = {};
        previous = {};
        tallied = {};
        return result;
    });
    ++m_warmUpsStarted;
    // Views that did not wait for it are told once it is taken over, with the one it is to be followed by started.
    m_warmUp->then(&m_warmUpEnds, [this, started = m_warmUpsStarted](const QFuture<WarmUp> &) {
        // Queued: a read that waited for the warm-up ran it on this thread, and is still inside that wait.
        QMetaObject::invokeMethod(
            &m_warmUpEnds,
            [this, started] {
                if (started != m_warmUpsStarted)
                    return;
                // A read that needed it first has taken it over already; the views that showed what they had
                // meanwhile (the first rows of a list) are told all the same.
                if (m_warmUp)
                    adoptWarmUp();
                m_outlet.warmUpEnded();
            },
            Qt::QueuedConnection);
    });
}

bool MailLists::warmingUp() const
{
    return m_warmUp && !m_warmUp->isFinished();
}

void MailLists::adoptWarmUp() const
{
    while (m_warmUp) {
        // The result moves out: a share left in the future would make the next change copy each table.
        WarmUp result = m_warmUp->takeResult();
        m_warmUp.reset();
        m_warmUpTallies = {};
        if (!m_heldChanges.isEmpty() && m_heldRevs == warmUpRevs()) {
            // The lists are never themselves const: their reads take a warm-up over when they first need it.
            const_cast<MailLists *>(this)->replayHeld(std::move(result));
        } else {
            takeWarmUp(std::move(result), m_heldRevs && m_heldChanges.isEmpty());
        }
        m_heldChanges.clear();
        m_heldRevs.reset();
        // One that ran while batches came in is followed by one of the table as it is now.
        if (m_warmUpAgain)
            startWarmUp();
    }
}

void MailLists::followOrHold(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after)
{
    if (!m_warmUp) {
        follow(before, after);
        return;
    }
    // Held only while nothing but held changes moved a revision since the warm-up started.
    if (m_heldRevs == warmUpRevs()) {
        m_heldChanges.append({before, after});
    } else {
        m_heldChanges.clear();
        m_heldRevs.reset();
    }
    follow(before, after);
    if (m_heldRevs)
        m_heldRevs = warmUpRevs();
}

void MailLists::replayHeld(WarmUp result)
{
    const QList<HeldChange> held = std::exchange(m_heldChanges, {});
    // Counts read during the warm-up have followed the held changes already, and stand for the table as it
    // will be again once they are made: made again, each change would count twice.
    std::optional<std::pair<QHash<CountKey, int>, double>> counted;
    if (m_countCacheRev == m_source.dataRev)
        counted.emplace(std::exchange(m_countCache, {}), m_countCacheNow);
    m_countCacheRev = -1;
    m_outlet.restore(held);
    dropIndex();
    m_clockTurns.reset();
    // Nothing but the held changes moved the revisions since the warm-up started: with the table as it read
    // it, its result stands for the revisions of now, and each change follows it as it would any other.
    result.keysRev = m_source.keysRev;
    result.tabInputsRev = m_source.tabInputsRev;
    result.dataRev = m_source.dataRev;
    result.tally.rev = m_source.dataRev;
    if (result.list)
        result.list->first.rev = m_source.dataRev;
    takeWarmUp(std::move(result), true);
    for (const HeldChange &change : held)
        follow(change.before, change.after);
    if (counted) {
        std::tie(m_countCache, m_countCacheNow) = std::move(*counted);
        m_countCacheRev = m_source.dataRev;
    }
}

void MailLists::takeWarmUp(WarmUp result, bool tableAsRead) const
{
    if (m_topicCache.isEmpty()) {
        m_topicCache = std::move(result.topics);
    } else {
        // Entries are checked against the message when read, so a newer entry is never overwritten wrongly.
        for (auto entry = result.topics.cbegin(); entry != result.topics.cend(); ++entry) {
            if (!m_topicCache.contains(entry.key()))
                m_topicCache.insert(entry.key(), entry.value());
        }
    }
    if (result.keysRev == m_source.keysRev && m_orderKeysRev != m_source.keysRev) {
        m_orderIDs = std::move(result.orderIDs);
        m_orderTaken.clear();
        m_orderPut.clear();
        m_orderKeysRev = m_source.keysRev;
        m_orderRev = -1;
    }
    if (tableAsRead && result.keysRev == m_source.keysRev && !m_index)
        m_index = std::move(result.index);
    // The list's key holds the data revision; the other revisions guard the tabs and roles it was built with.
    if (result.list && result.keysRev == m_source.keysRev && result.tabInputsRev == m_source.tabInputsRev
        && result.lookupsRev == m_source.lookupsRev && result.list->first == currentListKey()
        && !(m_listCache && m_listCache->first == result.list->first)) {
        const bool follows = result.rowEdits && m_listCache && m_listCacheRev == result.shownListRev;
        freeOnWorker(m_listCache);
        m_listCache = std::move(result.list);
        m_listBuiltAt = result.listBuiltAt;
        if (follows)
            listFollowed(*result.rowEdits);
        else
            listReplaced();
        m_headOfThread = std::move(result.heads);
    }
    if (result.dataRev == m_source.dataRev && result.tabInputsRev == m_source.tabInputsRev && result.lookupsRev == m_source.lookupsRev) {
        if (!m_boxCounts || m_boxCounts->rev != m_source.dataRev)
            m_boxCounts = BoxCounts{m_source.dataRev, result.tally.now, std::move(result.boxCounts)};
        if (m_tally.rev != m_source.dataRev)
            m_tally = std::move(result.tally);
    }
    if (result.tabInputsRev == m_source.tabInputsRev && m_tabsRev != m_source.tabInputsRev) {
        freeOnWorker(m_tabCache);
        m_tabCache = std::move(result.tabs);
        m_verdictsHeld.clear();
        m_senderVotes = std::move(result.votes);
        m_tabsRev = m_source.tabInputsRev;
        m_wroteToSet = std::move(result.wroteTo);
        m_wroteToRev = m_source.tabInputsRev;
    }
}
