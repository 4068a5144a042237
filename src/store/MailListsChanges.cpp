#include "MailLists.h"

#include "SmartBoxCounts.h"
#include "UnicodeText.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace {

// What a smart box reads of a message: its place, its key, its topic's inputs and its age.
bool changesBoxes(const MessageSummary &before, const MessageSummary &after)
{
    return before.accountID != after.accountID || before.folderRawPath != after.folderRawPath
        || before.messageID != after.messageID || before.date != after.date || before.answered != after.answered
        || before.code != after.code || before.magicLink != after.magicLink || TopicInputs::differ(before, after);
}

} // namespace

// ---- whole tables -----------------------------------------------------------------------------

void MailLists::tableReplaced()
{
    // Moved and deleted mail comes back under new ids; the old ids' topics would only pile up.
    m_topicCache.removeIf([this](const auto &entry) { return !m_source.messages.contains(entry.key()); });
    dropIndex();
    m_clockTurns.reset();
    startWarmUp();
}

// ---- the message index ------------------------------------------------------------------------

MessageIndex MailLists::indexOf(const MessageTable &messages)
{
    MessageIndex index;
    for (const MessageSummary &message : messages)
        index.add(message);
    return index;
}

const MessageIndex &MailLists::messageIndex() const
{
    adoptWarmUp();
    if (!m_index)
        m_index = indexOf(m_source.messages);
    return *m_index;
}

// ---- single changes ---------------------------------------------------------------------------

bool MailLists::onlyReadStateDiffers(const MessageSummary &before, const MessageSummary &after)
{
    if (before.seen == after.seen)
        return false;
    MessageSummary flipped = before;
    flipped.seen = after.seen;
    return flipped == after;
}

void MailLists::follow(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after)
{
    const QString id = after ? after->id : before->id;
    catchUpClock();
    const std::int64_t previousRev = m_source.dataRev;
    const bool keysChange = !before || !after;
    const bool readOnly = !keysChange && onlyReadStateDiffers(*before, *after);
    const bool touchesTabs = keysChange || TabRules::changesTab(*before, *after);
    const bool tabsInPlace = touchesTabs && tabsFollow(before, after);
    // Other messages' tabs may move with this change: a tally or list that reads tabs then needs them judged
    // in place, which carryTabsOver does; without it they are rebuilt.
    const bool tabsKept = !touchesTabs || tabsInPlace;
    bool tallyCarried = tabsKept && m_tally.rev == previousRev;
    const bool boxesCarried = m_boxCounts && m_boxCounts->rev == previousRev;
    const bool countsCarried = m_countCacheRev == previousRev;
    bool listCarried = m_listCache && m_listCache->first.rev == previousRev;
    // Tabs that cannot follow the change are judged afresh later; only a list of one tab reads them.
    if (listCarried && !tabsKept && listedByTab())
        listCarried = false;

    std::optional<MatchContext> context;
    if (tallyCarried || boxesCarried || countsCarried || listCarried)
        context = matchContext();

    // Shares of the message as it was, taken while the caches still describe it.
    if (tallyCarried && before) {
        context->now = m_tally.now;
        tallyMessage(m_tally, *before, *context, -1);
    }
    std::optional<std::array<quint16, 2>> heldBefore;
    const bool boxesMove = boxesCarried && (keysChange || changesBoxes(*before, *after));
    if (boxesMove)
        carryBoxesOver(before, after, *context, heldBefore);
    if (countsCarried && before) {
        context->now = m_countCacheNow;
        for (auto entry = m_countCache.begin(); entry != m_countCache.end(); ++entry)
            *entry -= !before->seen && matches(*before, entry.key().selection, *context) ? 1 : 0;
    }
    bool listedBefore = false;
    if (listCarried && !readOnly && before && !m_source.settings.groupConversations) {
        context->now = m_listBuiltAt;
        listedBefore = listed(*before, *context);
    }

    // The table itself, its id order and its index.
    if (keysChange && m_orderKeysRev == m_source.keysRev) {
        // An id that comes back cancels its own removal, one removed before it is merged in never joined.
        if (after) {
            if (!m_orderTaken.remove(id))
                m_orderPut.insert(id);
        } else if (!m_orderPut.remove(id)) {
            m_orderTaken.insert(id);
        }
        m_orderKeysRev = m_source.keysRev + 1;
    }
    m_outlet.write(before, after, touchesTabs && !tabsInPlace);
    if (!after)
        m_topicCache.remove(id);
    if (m_clockTurns) {
        if (before)
            m_clockTurns->remove(*before);
        if (after)
            m_clockTurns->add(*after);
    }
    if (m_index && !(before && after && MessageIndex::sameEntries(*before, *after))) {
        if (before)
            m_index->remove(*before);
        if (after)
            m_index->add(*after);
    }

    if (touchesTabs && tabsInPlace) {
        if (tallyCarried)
            context->now = m_tally.now;
        const bool othersMoved = carryTabsOver(before, after, tallyCarried ? &*context : nullptr);
        if (othersMoved && listCarried && listedByTab())
            listCarried = false;
    }

    if (tallyCarried) {
        if (after) {
            context->now = m_tally.now;
            tallyMessage(m_tally, *after, *context, 1);
        }
        m_tally.rev = m_source.dataRev;
    }
    if (boxesMove)
        carryBoxesOver(before, after, *context, heldBefore);
    if (boxesCarried)
        m_boxCounts->rev = m_source.dataRev;
    if (countsCarried) {
        context->now = m_countCacheNow;
        if (after) {
            for (auto entry = m_countCache.begin(); entry != m_countCache.end(); ++entry)
                *entry += !after->seen && matches(*after, entry.key().selection, *context) ? 1 : 0;
        }
        m_countCacheRev = m_source.dataRev;
    }
    if (listCarried) {
        if (m_source.settings.groupConversations) {
            if (carryThreadsOver(before, after))
                m_listCache->first.rev = m_source.dataRev;
        } else if (readOnly) {
            carryListOver(*after, previousRev);
        } else {
            context->now = m_listBuiltAt;
            if (carryRowOver(before, after, listedBefore, *context))
                m_listCache->first.rev = m_source.dataRev;
        }
    }
}

// ---- tabs -------------------------------------------------------------------------------------

bool MailLists::tabsFollow(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after) const
{
    if (m_warmUp || m_tabsRev != m_source.tabInputsRev || m_wroteToRev != m_source.tabInputsRev)
        return false;
    if (!before || role(*before) != FolderRole::sent)
        return true;
    return after && role(*after) == FolderRole::sent && before->to == after->to && before->cc == after->cc;
}

bool MailLists::carryTabsOver(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                              const MatchContext *context)
{
    if (!before || !after || TabRules::changesVote(*before, *after)) {
        // Another message of the sender changes tab only when the tally's verdict does: that is looked at
        // when the votes are next read, once for a whole batch of changes.
        const auto vote = [&](const MessageSummary &message, int sign) {
            const QString sender = UnicodeText::qtLowered(message.from.email);
            if (sender.isEmpty())
                return;
            if (!m_verdictsHeld.contains(sender))
                m_verdictsHeld.insert(sender, {TabRules::votedTab(m_senderVotes, sender)});
            TabRules::addVote(m_senderVotes, message, sign);
        };
        if (before)
            vote(*before, -1);
        if (after)
            vote(*after, 1);
    }
    QSet<QString> senders;
    // Mail that arrives in Sent adds the addresses it went to; their senders' mail moves to Primary.
    if (after && role(*after) == FolderRole::sent && (!before || role(*before) != FolderRole::sent)) {
        const QSet<QString> own = ownAddresses();
        for (const QList<MailAddress> *addresses : {&after->to, &after->cc}) {
            for (const MailAddress &address : *addresses) {
                const QString lowered = address.email.toLower();
                if (lowered.isEmpty() || own.contains(lowered) || m_wroteToSet.contains(lowered))
                    continue;
                m_wroteToSet.insert(lowered);
                senders.insert(lowered);
            }
        }
    }
    const QString &id = after ? after->id : before->id;
    m_tabCache.remove(id);
    senders.remove(QString());

    bool othersMoved = false;
    for (const QString &sender : std::as_const(senders))
        othersMoved = rejudgeSender(sender, id, context) || othersMoved;
    return othersMoved;
}

bool MailLists::rejudgeSender(const QString &sender, const QString &except, const MatchContext *context) const
{
    bool moved = false;
    for (const QString &other : messageIndex().bySender.value(sender)) {
        const auto cached = m_tabCache.constFind(other);
        if (other == except || cached == m_tabCache.cend())
            continue;
        const MessageSummary &message = *m_source.messages.constFind(other);
        const InboxCategory decided = decideTab(message);
        if (decided == *cached)
            continue;
        moved = true;
        if (context)
            tallyMessage(m_tally, message, *context, -1);
        m_tabCache.insert(other, decided);
        if (context)
            tallyMessage(m_tally, message, *context, 1);
    }
    return moved;
}

void MailLists::settleVerdicts() const
{
    if (m_verdictsHeld.isEmpty())
        return;
    const QHash<QString, HeldVerdict> held = std::exchange(m_verdictsHeld, {});
    // Tabs made for other inputs are judged afresh when read: nothing here to keep in step.
    if (m_tabsRev != m_source.tabInputsRev)
        return;
    std::optional<MatchContext> context;
    bool othersMoved = false;
    for (auto sender = held.cbegin(); sender != held.cend(); ++sender) {
        if (!sender->judgedOtherwise && TabRules::votedTab(m_senderVotes, sender.key()) == sender->verdict)
            continue;
        if (!context && m_tally.rev == m_source.dataRev) {
            context = matchContext();
            context->now = m_tally.now;
        }
        othersMoved = rejudgeSender(sender.key(), QString(), context ? &*context : nullptr) || othersMoved;
    }
    // The rows of one tab were carried over with the tabs as they were judged.
    if (othersMoved && m_listCache && listedByTab())
        m_listCache->first.rev = -1;
}

// ---- smart boxes ------------------------------------------------------------------------------

quint16 MailLists::keyBoxes(const MessageSummary &message, const MatchContext &context) const
{
    const auto held = [&](const MessageSummary &copy) -> quint16 {
        if (!context.scope.contains(copy.accountID))
            return 0;
        return SmartBoxCounts::boxesOf(copy, context.role(copy), [this](const MessageSummary &m) { return topic(m); },
                                       context.now);
    };
    if (message.messageID.isEmpty()) {
        const auto found = m_source.messages.constFind(message.id);
        return found != m_source.messages.cend() && found->messageID.isEmpty() ? held(*found) : 0;
    }
    quint16 boxes = 0;
    for (const QString &copy : messageIndex().copies.value({message.accountID, message.messageID}))
        boxes |= held(*m_source.messages.constFind(copy));
    return boxes;
}

// Called twice: before the table changes it notes what the message's key (or both keys, when the change
// moves it to another) was counted in; afterwards it applies the difference.
void MailLists::carryBoxesOver(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                               MatchContext &context, std::optional<std::array<quint16, 2>> &heldBefore)
{
    context.now = m_boxCounts->now;
    const MessageSummary &first = before ? *before : *after;
    const MessageSummary &second = after ? *after : *before;
    // Without a Message-ID a message is its own key, and before and after share the id.
    const bool sameKey = first.messageID.isEmpty()
        ? second.messageID.isEmpty()
        : first.accountID == second.accountID && first.messageID == second.messageID;
    const std::array<quint16, 2> held{keyBoxes(first, context), sameKey ? quint16(0) : keyBoxes(second, context)};
    if (!heldBefore) {
        heldBefore = held;
        return;
    }
    for (std::size_t key = 0; key < 2; ++key)
        moveBoxes((*heldBefore)[key], held[key]);
}

void MailLists::moveBoxes(quint16 was, quint16 is) const
{
    QHash<SmartBox, int> &counts = m_boxCounts->counts;
    for (std::size_t position = 0; position < enumCaseCount<SmartBox>(); ++position) {
        const int delta = int((is >> position) & 1u) - int((was >> position) & 1u);
        if (delta == 0)
            continue;
        const SmartBox box = static_cast<SmartBox>(position);
        const int count = counts.value(box) + delta;
        if (count > 0)
            counts.insert(box, count);
        else
            counts.remove(box);
    }
}

// ---- list rows --------------------------------------------------------------------------------

bool MailLists::listedByTab() const
{
    const ListKey &key = m_listCache->first;
    const auto kind = key.selection.kind();
    return (kind == MailboxSelection::Case::accountInbox || kind == MailboxSelection::Case::allInboxes)
        && m_source.settings.smartInbox && !key.allTabs;
}

bool MailLists::listed(const MessageSummary &message, const MatchContext &context) const
{
    const ListKey &key = m_listCache->first;
    return matches(message, key.selection, context) && Membership::passesFilter(message, key.filter, context)
        && (!listedByTab() || judgedTab(message) == key.category);
}

bool MailLists::carryRowOver(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                             bool listedBefore, const MatchContext &context)
{
    const ListKey &key = m_listCache->first;
    if (!UnicodeText::trimmedSpaces(key.search).isEmpty())
        return false;
    const QString &id = after ? after->id : before->id;
    const bool listedAfter = after && listed(*after, context);
    // Listed copies of one message in several folders share one row, headed as group() heads it. For the
    // message's key before and after the change, the head is worked out with the message as it was and as it
    // is; where the head differs, or is the changed message itself, its row is taken out and the new one put in.
    const auto sameKey = [](const MessageSummary &a, const MessageSummary &b) {
        return a.messageID.isEmpty() ? b.messageID.isEmpty() : a.accountID == b.accountID && a.messageID == b.messageID;
    };
    const auto headOf = [&](const MessageSummary &keyed, const MessageSummary *candidate) {
        const MessageSummary *head = candidate;
        if (keyed.messageID.isEmpty())
            return head;
        for (const QString &copyID : messageIndex().copies.value({keyed.accountID, keyed.messageID})) {
            if (copyID == id)
                continue;
            const MessageSummary &copy = *m_source.messages.constFind(copyID);
            if (!listed(copy, context))
                continue;
            const int rank = duplicateRank(context.role(copy));
            if (!head || rank < duplicateRank(context.role(*head)) || (rank == duplicateRank(context.role(*head)) && copy.id < head->id))
                head = &copy;
        }
        return head;
    };
    QList<const MessageSummary *> keys;
    if (before)
        keys.append(&*before);
    if (after && !(before && sameKey(*before, *after)))
        keys.append(&*after);
    const QSet<QString> own = ownAddresses();
    for (const MessageSummary *keyed : std::as_const(keys)) {
        const MessageSummary *was = headOf(*keyed, before && listedBefore && sameKey(*before, *keyed) ? &*before : nullptr);
        const MessageSummary *is = headOf(*keyed, after && listedAfter && sameKey(*after, *keyed) ? &*after : nullptr);
        if ((was ? was->id : QString()) == (is ? is->id : QString()) && (!is || is->id != id))
            continue;
        if (was && !m_rowsPut.remove(was->id))
            m_rowsTaken.insert(was->id, RowKey::of(*was));
        if (is)
            m_rowsPut.insert(is->id, ListItem{*is, 1, !is->seen, {is->from}, own.contains(UnicodeText::qtLowered(is->from.email))});
        ++m_listCacheRev;
    }
    return true;
}

bool MailLists::carryThreadsOver(const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after)
{
    if (!UnicodeText::trimmedSpaces(m_listCache->first.search).isEmpty())
        return false;
    const MessageIndex &index = messageIndex();
    const auto touch = [&](const MessageSummary &message) {
        m_threadsTouched.insert(message.threadKey());
        if (message.messageID.isEmpty())
            return;
        // Copies filed under another conversation (their headers differ) may win or lose the fold now.
        for (const QString &copy : index.copies.value({message.accountID, message.messageID}))
            m_threadsTouched.insert(m_source.messages.constFind(copy)->threadKey());
    };
    if (before)
        touch(*before);
    if (after && !(before && before->threadKey() == after->threadKey() && before->accountID == after->accountID
                   && before->messageID == after->messageID))
        touch(*after);
    return true;
}

bool MailLists::keptCopy(const MessageSummary &message, const MatchContext &context) const
{
    if (message.messageID.isEmpty())
        return true;
    const int rank = duplicateRank(context.role(message));
    for (const QString &copyID : messageIndex().copies.value({message.accountID, message.messageID})) {
        if (copyID == message.id)
            continue;
        const MessageSummary &copy = *m_source.messages.constFind(copyID);
        const int theirs = duplicateRank(context.role(copy));
        if ((theirs < rank || (theirs == rank && copy.id < message.id)) && listed(copy, context))
            return false;
    }
    return true;
}

std::optional<ListItem> MailLists::threadRow(const QString &key, const MatchContext &context,
                                             const QSet<QString> &own) const
{
    QList<const MessageSummary *> thread;
    for (const QString &id : messageIndex().threads.value(key)) {
        const MessageSummary &message = *m_source.messages.constFind(id);
        if (listed(message, context) && keptCopy(message, context))
            thread.append(&message);
    }
    if (thread.isEmpty())
        return std::nullopt;
    std::sort(thread.begin(), thread.end(), [](const MessageSummary *a, const MessageSummary *b) { return a->id < b->id; });
    return rowOf(std::span(thread.cbegin(), thread.cend()), own);
}

void MailLists::regroupThreads() const
{
    // Read through a const view: a reader may still share the rows, which only a change should copy.
    QList<ListItem> &rows = m_listCache->second;
    MatchContext context = matchContext();
    context.now = m_listBuiltAt;
    const QSet<QString> own = ownAddresses();
    bool changed = false;
    for (const QString &key : std::as_const(m_threadsTouched)) {
        std::optional<ListItem> row = threadRow(key, context, own);
        const auto head = m_headOfThread.find(key);
        if (head != m_headOfThread.end() && row && head->first == row->message.id) {
            const std::optional<qsizetype> at = rowAt(head->first, head->second);
            if (!at) {
                // The carried-over list went astray: built afresh.
                m_listCache.reset();
                return;
            }
            const ListItem &was = std::as_const(rows)[*at];
            if (was == *row)
                continue;
            changed = true;
            // The same head at the same date and pin keeps its place among the rows.
            if (RowKey::of(was.message) == RowKey::of(row->message)) {
                rows[*at] = std::move(*row);
                noteRowEdit(RowEdit::Kind::replaced, *at);
                continue;
            }
        }
        changed = true;
        if (head != m_headOfThread.end()) {
            m_rowsTaken.insert(head->first, head->second);
            m_headOfThread.erase(head);
        }
        if (row) {
            m_headOfThread.insert(key, {row->message.id, RowKey::of(row->message)});
            m_rowsPut.insert(row->message.id, std::move(*row));
        }
    }
    m_threadsTouched.clear();
    if (changed)
        ++m_listCacheRev;
}

void MailLists::settleRows() const
{
    if (!m_threadsTouched.isEmpty()) {
        regroupThreads();
        if (!m_listCache)
            return;
    }
    if (m_rowsTaken.isEmpty() && m_rowsPut.isEmpty())
        return;
    // The rows leaving are found by their place in the order, not by looking every row up.
    QHash<QString, qsizetype> leaving;
    leaving.reserve(m_rowsTaken.size());
    for (auto taken = m_rowsTaken.cbegin(); taken != m_rowsTaken.cend(); ++taken) {
        const std::optional<qsizetype> at = rowAt(taken.key(), taken.value());
        if (!at) {
            // A row to take out that the list did not hold means the carried-over list went astray: built afresh.
            m_listCache.reset();
            m_rowsTaken.clear();
            m_rowsPut.clear();
            return;
        }
        leaving.insert(taken.key(), *at);
    }
    QList<ListItem> &rows = m_listCache->second;
    QList<ListItem> put;
    put.reserve(m_rowsPut.size());
    for (auto joined = m_rowsPut.begin(); joined != m_rowsPut.end(); ++joined) {
        // A row that leaves and comes back under the same pin and date takes its old place.
        const auto left = leaving.constFind(joined.key());
        if (left != leaving.cend() && m_rowsTaken.value(joined.key()) == RowKey::of(joined->message)) {
            rows[*left] = std::move(*joined);
            noteRowEdit(RowEdit::Kind::replaced, *left);
            leaving.erase(left);
            continue;
        }
        put.append(std::move(*joined));
    }
    m_rowsTaken.clear();
    m_rowsPut.clear();
    if (leaving.isEmpty() && put.isEmpty())
        return;
    QList<qsizetype> gone = leaving.values();
    std::sort(gone.begin(), gone.end());
    std::sort(put.begin(), put.end(), [](const ListItem &a, const ListItem &b) { return rowBefore(a.message, b.message); });
    // Rows above the first that leaves or the first place one joins stay where they are.
    qsizetype first = gone.isEmpty() ? rows.size() : gone.first();
    if (!put.isEmpty()) {
        const auto at = std::lower_bound(rows.cbegin(), rows.cbegin() + first, put.first(),
                                         [](const ListItem &row, const ListItem &joined) { return rowBefore(row.message, joined.message); });
        first = qsizetype(at - rows.cbegin());
    }
    // Taken out from the last, so that each index holds at the time; then put in from the first, at the
    // places the merge below gives them.
    for (auto at = gone.crbegin(); at != gone.crend(); ++at)
        noteRowEdit(RowEdit::Kind::removed, *at);
    QList<qsizetype> joinedAt;
    joinedAt.reserve(put.size());
    // Up to this many rows leaving or joining, each shifts the rows after it in one block; past it, one pass
    // that moves each row once costs less.
    constexpr qsizetype blockShifts = 8;
    if (rows.isDetached() && gone.size() + put.size() <= blockShifts) {
        for (auto at = gone.crbegin(); at != gone.crend(); ++at)
            rows.remove(*at);
        // In order, so that each row put in lands after the ones before it and their places hold.
        for (ListItem &joined : put) {
            const auto at = std::lower_bound(rows.cbegin(), rows.cend(), joined, [](const ListItem &row, const ListItem &wanted) {
                return rowBefore(row.message, wanted.message);
            });
            const qsizetype index = qsizetype(at - rows.cbegin());
            rows.insert(index, std::move(joined));
            joinedAt.append(index);
        }
    } else if (rows.isDetached()) {
        // In place: a list of this size is tens of megabytes, which a fresh copy would have to fault in.
        qsizetype kept = first;
        auto nextGone = gone.cbegin();
        for (qsizetype i = first; i < rows.size(); ++i) {
            if (nextGone != gone.cend() && *nextGone == i) {
                ++nextGone;
                continue;
            }
            if (kept != i)
                rows[kept] = std::move(rows[i]);
            ++kept;
        }
        rows.resize(kept);
        qsizetype from = rows.size() - 1;
        rows.resize(rows.size() + put.size());
        for (qsizetype to = rows.size() - 1, next = put.size() - 1; next >= 0; --to) {
            if (from >= 0 && rowBefore(put[next].message, rows[from].message)) {
                rows[to] = std::move(rows[from--]);
            } else {
                rows[to] = std::move(put[next--]);
                joinedAt.prepend(to);
            }
        }
    } else {
        // A reader still holds the rows as they were: they are copied, not moved from.
        const QList<ListItem> &shared = rows;
        QList<ListItem> merged;
        merged.reserve(shared.size() - gone.size() + put.size());
        for (qsizetype i = 0; i < first; ++i)
            merged.append(shared[i]);
        auto next = put.begin();
        auto nextGone = gone.cbegin();
        for (qsizetype i = first; i < shared.size(); ++i) {
            if (nextGone != gone.cend() && *nextGone == i) {
                ++nextGone;
                continue;
            }
            while (next != put.end() && rowBefore(next->message, shared[i].message)) {
                joinedAt.append(merged.size());
                merged.append(std::move(*next++));
            }
            merged.append(shared[i]);
        }
        for (; next != put.end(); ++next) {
            joinedAt.append(merged.size());
            merged.append(std::move(*next));
        }
        rows = std::move(merged);
    }
    for (const qsizetype at : std::as_const(joinedAt))
        noteRowEdit(RowEdit::Kind::inserted, at);
}

void MailLists::settleOrder() const
{
    if (m_orderKeysRev != m_source.keysRev || (m_orderTaken.isEmpty() && m_orderPut.isEmpty()))
        return;
    QList<QString> put(m_orderPut.cbegin(), m_orderPut.cend());
    std::sort(put.begin(), put.end());
    QList<QString> merged;
    merged.reserve(m_orderIDs.size() + put.size());
    auto next = put.cbegin();
    for (QString &id : m_orderIDs) {
        if (m_orderTaken.contains(id))
            continue;
        while (next != put.cend() && *next < id)
            merged.append(*next++);
        merged.append(std::move(id));
    }
    for (; next != put.cend(); ++next)
        merged.append(*next);
    m_orderIDs = std::move(merged);
    m_orderTaken.clear();
    m_orderPut.clear();
    // The pointers follow the ids.
    m_orderRev = -1;
}

// ---- the clock --------------------------------------------------------------------------------

void MailLists::catchUpClock() const
{
    const std::int64_t rev = m_source.dataRev;
    const bool tallyHeld = m_tally.rev == rev;
    const bool boxesHeld = m_boxCounts && m_boxCounts->rev == rev;
    const bool countsHeld = m_countCacheRev == rev && !m_countCache.isEmpty();
    const bool listHeld = m_listCache && m_listCache->first.rev == rev;
    if (m_catchingUp || (!tallyHeld && !boxesHeld && !countsHeld && !listHeld))
        return;
    const double now = m_source.membership.now();
    if ((!tallyHeld || m_tally.now >= now) && (!boxesHeld || m_boxCounts->now >= now)
        && (!countsHeld || m_countCacheNow >= now) && (!listHeld || m_listBuiltAt >= now))
        return;
    const QScopedValueRollback guard(m_catchingUp, true);
    if (!m_clockTurns) {
        // Made once a whole table changed, from the moment the oldest cache was judged at: every cache of the
        // table is judged then or later.
        double oldest = now;
        for (const auto &[held, at] : {std::pair{tallyHeld, m_tally.now}, std::pair{boxesHeld, boxesHeld ? m_boxCounts->now : now},
                                        std::pair{countsHeld, m_countCacheNow}, std::pair{listHeld, m_listBuiltAt}}) {
            if (held)
                oldest = std::min(oldest, at);
        }
        m_clockTurns.emplace(m_source.messages, oldest);
    }
    MatchContext was = matchContext();
    MatchContext is = was;
    is.now = now;
    // The messages whose turn came since `since`, as the table holds them.
    const auto turned = [this, now](double since) {
        QList<const MessageSummary *> messages;
        if (since >= now)
            return messages;
        for (const QString &id : m_clockTurns->between(since, now)) {
            const auto found = m_source.messages.constFind(id);
            if (found != m_source.messages.cend())
                messages.append(&*found);
        }
        return messages;
    };
    const auto reachable = [this](double since) { return since >= m_clockTurns->since(); };

    if (tallyHeld && !reachable(m_tally.now)) {
        m_tally.rev = -1;
    } else if (tallyHeld) {
        was.now = m_tally.now;
        for (const MessageSummary *message : turned(m_tally.now)) {
            tallyMessage(m_tally, *message, was, -1);
            tallyMessage(m_tally, *message, is, 1);
        }
        m_tally.now = std::max(m_tally.now, now);
    }
    if (boxesHeld && !reachable(m_boxCounts->now)) {
        m_boxCounts.reset();
    } else if (boxesHeld) {
        was.now = m_boxCounts->now;
        // Copies share a key and count once: each key is judged once.
        QSet<QString> keys;
        for (const MessageSummary *message : turned(m_boxCounts->now)) {
            const QString key = message->messageID.isEmpty() ? u'\x1f' + message->id
                                                             : message->accountID + u'\x1f' + message->messageID;
            if (keys.contains(key))
                continue;
            keys.insert(key);
            moveBoxes(keyBoxes(*message, was), keyBoxes(*message, is));
        }
        m_boxCounts->now = std::max(m_boxCounts->now, now);
    }
    if (countsHeld && !reachable(m_countCacheNow)) {
        m_countCache.clear();
        m_countCacheRev = -1;
    } else if (countsHeld) {
        was.now = m_countCacheNow;
        for (const MessageSummary *message : turned(m_countCacheNow)) {
            if (message->seen)
                continue;
            for (auto entry = m_countCache.begin(); entry != m_countCache.end(); ++entry)
                *entry += int(matches(*message, entry.key().selection, is)) - int(matches(*message, entry.key().selection, was));
        }
        m_countCacheNow = std::max(m_countCacheNow, now);
    }
    if (listHeld && !reachable(m_listBuiltAt)) {
        m_listCache.reset();
    } else if (listHeld) {
        const QList<const MessageSummary *> messages = turned(m_listBuiltAt);
        was.now = m_listBuiltAt;
        m_listBuiltAt = std::max(m_listBuiltAt, now);
        // The lists are never themselves const: their reads bring them to the clock when they first need it.
        const auto self = const_cast<MailLists *>(this);
        if (messages.isEmpty())
            return;
        if (!UnicodeText::trimmedSpaces(m_listCache->first.search).isEmpty()) {
            // A search's rows are worked out again when read.
            m_listCache.reset();
        } else if (m_source.settings.groupConversations) {
            // Conversations are regrouped at the new moment when next read.
            for (const MessageSummary *message : messages)
                self->carryThreadsOver(*message, *message);
        } else {
            // Only a message that joins or leaves the list moves a row. A row follows its message alone; when
            // a copy of it moves as well, the one that heads their row only the whole fold can tell.
            QList<std::pair<const MessageSummary *, bool>> moved;
            for (const MessageSummary *message : messages) {
                const bool listedBefore = listed(*message, was);
                if (listedBefore != listed(*message, is))
                    moved.append({message, listedBefore});
            }
            const MessageIndex &index = messageIndex();
            const bool copied = std::any_of(moved.cbegin(), moved.cend(), [&](const auto &each) {
                const MessageSummary &message = *each.first;
                return !message.messageID.isEmpty() && index.copies.value({message.accountID, message.messageID}).size() > 1;
            });
            if (copied) {
                m_listCache.reset();
            } else {
                for (const auto &[message, listedBefore] : std::as_const(moved))
                    self->carryRowOver(*message, *message, listedBefore, is);
            }
        }
    }
}
