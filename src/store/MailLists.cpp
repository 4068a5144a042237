#include "MailLists.h"

#include "LocaleCalendar.h"
#include "MailTopic.h"
#include "SearchIndex.h"
#include "SearchMatcher.h"
#include "SmartBoxMembership.h"
#include "Timestamp.h"
#include "UnicodeText.h"

#include <algorithm>
#include <numeric>

MailLists::MailLists(Source source, Outlet outlet)
    : m_source(std::move(source)), m_outlet(std::move(outlet))
{ }

// ---- topics -----------------------------------------------------------------------------------

std::optional<MailTopic> MailLists::topic(const MessageSummary &message) const
{
    adoptWarmUp();
    auto found = m_topicCache.find(message.id);
    if (found != m_topicCache.end() && found->matches(message))
        return found->topic;
    const std::optional<MailTopic> topic = topicOf(message);
    m_topicCache.insert(message.id, TabRules::TopicEntry::of(message, topic));
    return topic;
}

// ---- list -------------------------------------------------------------------------------------

const QList<const MessageSummary *> &MailLists::orderedMessages() const
{
    adoptWarmUp();
    settleOrder();
    if (m_orderRev == m_source.messagesRev && m_orderKeysRev == m_source.keysRev)
        return m_order;
    m_order.clear();
    m_order.reserve(m_source.messages.size());
    if (m_orderKeysRev == m_source.keysRev) {
        // Same ids, moved in memory: look them up again in the order already known.
        for (const QString &id : std::as_const(m_orderIDs))
            m_order.append(&*m_source.messages.constFind(id));
    } else {
        for (const MessageSummary &message : m_source.messages)
            m_order.append(&message);
        std::sort(m_order.begin(), m_order.end(),
                  [](const MessageSummary *a, const MessageSummary *b) { return a->id < b->id; });
        m_orderIDs.clear();
        m_orderTaken.clear();
        m_orderPut.clear();
        m_orderIDs.reserve(m_order.size());
        for (const MessageSummary *message : std::as_const(m_order))
            m_orderIDs.append(message->id);
        m_orderKeysRev = m_source.keysRev;
    }
    m_orderRev = m_source.messagesRev;
    return m_order;
}

ListKey MailLists::currentListKey() const
{
    return ListKey{m_source.dataRev, selection(), m_source.category, m_source.allTabs, m_source.filter, searchText()};
}

const QList<ListItem> &MailLists::listItems() const
{
    adoptWarmUp();
    settleVerdicts();
    catchUpClock();
    ListKey key = currentListKey();
    if (m_listCache && m_listCache->first == key) {
        settleRows();
        if (m_listCache)
            return m_listCache->second;
    }
    m_listBuiltAt = m_source.membership.now();
    ThreadHeads heads;
    m_listCache.emplace(std::move(key), buildListItems(&heads));
    listReplaced();
    m_headOfThread = std::move(heads);
    return m_listCache->second;
}

void MailLists::listReplaced() const
{
    listFollowed({});
    // No earlier mark stays valid: readers walk the new rows.
    m_rowEditBase = rowEditMark() + 1;
    m_rowEditLog.clear();
}

void MailLists::listFollowed(const QList<RowEdit> &edits) const
{
    m_rowsTaken.clear();
    m_rowsPut.clear();
    m_threadsTouched.clear();
    m_headOfThread.clear();
    for (const RowEdit &edit : edits)
        noteRowEdit(edit.kind, edit.index);
    ++m_listCacheRev;
}

void MailLists::noteRowEdit(RowEdit::Kind kind, qsizetype index) const
{
    // Past this many changes a reader walks the rows faster than it replays them: the older ones are let go.
    constexpr qsizetype keptEdits = 4096;
    if (m_rowEditLog.size() >= keptEdits) {
        m_rowEditBase = rowEditMark() + 1;
        m_rowEditLog.clear();
    }
    m_rowEditLog.append(RowEdit{kind, index});
}

std::optional<std::span<const RowEdit>> MailLists::rowEditsSince(std::int64_t mark) const
{
    if (mark < m_rowEditBase || mark > rowEditMark())
        return std::nullopt;
    return std::span(m_rowEditLog.cbegin() + (mark - m_rowEditBase), m_rowEditLog.cend());
}

std::optional<qsizetype> MailLists::rowAt(const QString &id, const RowKey &key) const
{
    const QList<ListItem> &rows = m_listCache->second;
    const auto before = [](const ListItem &row, const std::pair<const QString *, RowKey> &wanted) {
        const MessageSummary &head = row.message;
        if (head.pinned != wanted.second.pinned)
            return head.pinned;
        if (head.date != wanted.second.date)
            return head.date > wanted.second.date;
        return head.id < *wanted.first;
    };
    const auto found = std::lower_bound(rows.cbegin(), rows.cend(), std::pair(&id, key), before);
    if (found == rows.cend() || found->message.id != id)
        return std::nullopt;
    return qsizetype(found - rows.cbegin());
}

void MailLists::carryListOver(const MessageSummary &after, std::int64_t previousRev)
{
    if (!m_listCache || m_listCache->first.rev != previousRev)
        return;
    const ListKey &key = m_listCache->first;
    // The unread filter, searches ("is:unread") and smart folder rules read the read state.
    if (key.filter == ListFilter::unread || !UnicodeText::trimmedSpaces(key.search).isEmpty()
        || key.selection.kind() == MailboxSelection::Case::smart)
        return;
    settleRows();
    if (!m_listCache)
        return;
    // The read state moves no row: it stands under the pin and date it had.
    if (const std::optional<qsizetype> at = rowAt(after.id, RowKey::of(after))) {
        ListItem &row = m_listCache->second[*at];
        row.message = after;
        row.unreadInThread = !after.seen;
        noteRowEdit(RowEdit::Kind::replaced, *at);
        ++m_listCacheRev;
    }
    m_listCache->first.rev = m_source.dataRev;
}

namespace {

// The order in which the newest messages are met: newest first, equal dates by id, as rows of equal dates are.
bool newerFirst(const MessageSummary *a, const MessageSummary *b)
{
    if (a->date != b->date)
        return a->date > b->date;
    return a->id < b->id;
}

} // namespace

std::optional<QList<ListItem>> MailLists::firstRows(qsizetype count) const
{
    if (count <= 0 || !warmingUp() || !Membership::contextDecides(selection()) || searchActive())
        return std::nullopt;
    const ListKey key = currentListKey();
    if (m_listCache && m_listCache->first == key)
        return std::nullopt;
    const MatchContext context = matchContext();
    const QSet<QString> own = ownAddresses();
    const std::function<bool(const MessageSummary &)> listed = listedBeforeWarmUp(key, context, own);

    // The conversations of the top rows: those of pinned listed messages, and those of the newest listed
    // messages, met newest first from a heap rather than a sort of the whole table.
    QSet<QString> pinned;
    // Their roots as well, which tell most other messages apart without making a key for each.
    QSet<QString> roots;
    QList<const MessageSummary *> heap;
    heap.reserve(m_source.messages.size());
    for (const MessageSummary &message : m_source.messages) {
        heap.append(&message);
        if (message.pinned && listed(message)) {
            pinned.insert(message.threadKey());
            roots.insert(message.threadRoot());
        }
    }
    const auto older = [](const MessageSummary *a, const MessageSummary *b) { return newerFirst(b, a); };
    std::make_heap(heap.begin(), heap.end(), older);
    QSet<QString> newest;
    auto unmet = heap.end();
    for (qsizetype wanted = count;; wanted += count) {
        while (unmet != heap.begin() && newest.size() < wanted) {
            std::pop_heap(heap.begin(), unmet, older);
            --unmet;
            if (listed(**unmet)) {
                newest.insert((*unmet)->threadKey());
                roots.insert((*unmet)->threadRoot());
            }
        }
        // Every message newer than this one was met.
        const MessageSummary *last = unmet == heap.begin() ? nullptr : *unmet;
        const QSet<QString> threads = pinned + newest;
        const auto inThreads = [&](const MessageSummary &message) {
            return roots.contains(message.threadRoot()) && threads.contains(message.threadKey());
        };
        // Their listed messages, and the listed copies of those elsewhere: which copy a row keeps depends on
        // them all.
        QList<const MessageSummary *> taken;
        QSet<QString> copiedIDs;
        QSet<std::pair<QString, QString>> copied;
        for (const MessageSummary &message : m_source.messages) {
            if (inThreads(message) && listed(message)) {
                taken.append(&message);
                if (!message.messageID.isEmpty()) {
                    copiedIDs.insert(message.messageID);
                    copied.insert({message.accountID, message.messageID});
                }
            }
        }
        for (const MessageSummary &message : m_source.messages) {
            if (copiedIDs.contains(message.messageID) && copied.contains({message.accountID, message.messageID})
                && !inThreads(message) && listed(message))
                taken.append(&message);
        }
        std::sort(taken.begin(), taken.end(),
                  [](const MessageSummary *a, const MessageSummary *b) { return a->id < b->id; });
        QList<ListItem> rows = group(taken, context, m_source.settings.groupConversations, own);
        // A row headed by a message older than the last one met may lack messages of its conversation, and
        // other conversations' rows may come before it: the rows stop there. A copy that won over the one met
        // leaves fewer rows than conversations met: then more are met.
        qsizetype kept = 0;
        while (kept < rows.size() && kept < count
               && (!last || rows[kept].message.pinned || !newerFirst(last, &rows[kept].message)))
            ++kept;
        if (kept == count || !last) {
            rows.resize(kept);
            return rows;
        }
    }
}

std::function<bool(const MessageSummary &)> MailLists::listedBeforeWarmUp(const ListKey &key, const MatchContext &context,
                                                                       const QSet<QString> &own) const
{
    const bool byTab = listsByTab(key.selection, m_source.settings, key.allTabs);
    // The tab rule weighs every message of a sender: the warm-up's tallies serve while the table is the one it
    // read. The rule's other inputs are read for the messages asked about only.
    TabTallies tallies;
    if (byTab && m_heldChanges.isEmpty() && m_heldRevs == warmUpRevs())
        tallies = m_warmUpTallies.result();
    else if (byTab)
        tallies = {TabRules::votes(m_source.messages), TabRules::addressesWrittenTo(m_source.messages, m_source.membership.roles(), own)};
    return [this, key, context, byTab, tallies = std::move(tallies)](const MessageSummary &message) {
        return listedInContext(message, key, context, byTab, [&] {
            return TabRules::decideTab(message, m_source.settings.senderTabs, [&] { return topicOf(message); },
                                       tallies.wroteTo, tallies.votes);
        });
    };
}

bool MailLists::listEmpty() const
{
    if (!warmingUp() || !Membership::contextDecides(selection()) || searchActive())
        return listItems().isEmpty();
    const ListKey key = currentListKey();
    // A list holds a row as soon as it lists one message: the first found answers without the warm-up.
    const std::function<bool(const MessageSummary &)> listed = listedBeforeWarmUp(key, matchContext(), ownAddresses());
    return std::none_of(m_source.messages.cbegin(), m_source.messages.cend(), listed);
}

QList<ListItem> MailLists::buildListItems(ThreadHeads *heads) const
{
    const MailboxSelection selection = this->selection();
    const MatchContext context = matchContext();
    QList<const MessageSummary *> taken;

    if (searchActive()) {
        using Case = MailboxSelection::Case;
        const bool junkAdmitted = selection.kind() == Case::allSpam || selection.kind() == Case::allTrash;
        const QString &text = searchText();
        // Only the messages whose words may match are read; what they give is put in id order, as the whole
        // mailbox would have been.
        const std::optional<QList<const MessageSummary *>> indexed
            = SearchIndex::ofThisThread().candidates(text, m_source.messages, m_source.view);
        for (const MessageSummary *message : indexed ? *indexed : orderedMessages()) {
            if (!context.scope.contains(message->accountID) || !Membership::passesFilter(*message, context.filter, context))
                continue;
            const FolderRole role = context.role(*message);
            if (!junkAdmitted && (role == FolderRole::spam || role == FolderRole::trash))
                continue;
            if (SearchMatcher::exactMatches(*message, text, m_source.view)
                || SearchMatcher::naturalMatches(*message, text, m_source.view))
                taken.append(message);
        }
        if (indexed)
            std::sort(taken.begin(), taken.end(), [](const MessageSummary *a, const MessageSummary *b) { return a->id < b->id; });
        return group(taken, context, m_source.settings.groupConversations, ownAddresses());
    }

    const bool byTab = listsByTab(selection, m_source.settings, m_source.allTabs);
    for (const MessageSummary *message : orderedMessages()) {
        if (matches(*message, selection, context) && Membership::passesFilter(*message, context.filter, context)
            && (!byTab || judgedTab(*message) == m_source.category))
            taken.append(message);
    }
    return group(taken, context, m_source.settings.groupConversations, ownAddresses(), heads);
}

bool MailLists::listsByTab(const MailboxSelection &selection, const AppSettings &settings, bool allTabs)
{
    const auto kind = selection.kind();
    return (kind == MailboxSelection::Case::accountInbox || kind == MailboxSelection::Case::allInboxes)
        && settings.smartInbox && !allTabs;
}

int MailLists::duplicateRank(FolderRole role)
{
    switch (role) {
    case FolderRole::inbox:
        return 0;
    case FolderRole::archive:
    case FolderRole::all:
        return 2;
    default:
        return 1;
    }
}

QList<ListItem> MailLists::group(const QList<const MessageSummary *> &messages, const MatchContext &context,
                                 bool conversations, const QSet<QString> &own, ThreadHeads *heads)
{
    // Copies of one message in several folders: the inbox copy wins, then any other, then archive/all-mail;
    // the losing copy's position is dropped.
    QList<bool> alive(messages.size(), true);
    QHash<std::pair<QString, QString>, qsizetype> holder;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const MessageSummary *message = messages[i];
        if (message->messageID.isEmpty())
            continue;
        const auto found = holder.find({message->accountID, message->messageID});
        if (found == holder.end()) {
            holder.insert({message->accountID, message->messageID}, i);
        } else if (duplicateRank(context.role(*message)) < duplicateRank(context.role(*messages[*found]))) {
            alive[*found] = false;
            *found = i;
        } else {
            alive[i] = false;
        }
    }
    QList<const MessageSummary *> kept;
    kept.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (alive[i])
            kept.append(messages[i]);
    }

    QList<ListItem> made;
    if (conversations) {
        QList<QList<const MessageSummary *>> threads;
        QHash<QString, qsizetype> threadOfKey;
        for (const MessageSummary *message : std::as_const(kept)) {
            const QString key = message->threadKey();
            const auto found = threadOfKey.constFind(key);
            if (found == threadOfKey.cend()) {
                threadOfKey.insert(key, threads.size());
                threads.append({message});
            } else {
                threads[*found].append(message);
            }
        }
        made.reserve(threads.size());
        for (const QList<const MessageSummary *> &thread : std::as_const(threads))
            made.append(rowOf(thread, own));
        // Made here, where the keys already are: the first change to the list would otherwise work out every
        // row's key on the main thread.
        if (heads) {
            heads->reserve(threadOfKey.size());
            for (auto thread = threadOfKey.cbegin(); thread != threadOfKey.cend(); ++thread) {
                const MessageSummary &head = made[thread.value()].message;
                heads->insert(thread.key(), {head.id, RowKey::of(head)});
            }
        }
    } else {
        made.reserve(kept.size());
        for (const MessageSummary *message : std::as_const(kept))
            made.append(rowOf(std::span(&message, 1), own));
    }
    // Sorting positions, not the rows, saves moving whole rows about.
    QList<qsizetype> order(made.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&made](qsizetype a, qsizetype b) { return rowBefore(made[a].message, made[b].message); });
    // Room for the rows a few sync batches add: growing a list of this size copies tens of megabytes, which
    // the click after the first arrival would otherwise wait for.
    constexpr qsizetype joiningRows = 1024;
    QList<ListItem> rows;
    rows.reserve(made.size() + joiningRows);
    for (qsizetype at : std::as_const(order))
        rows.append(std::move(made[at]));
    return rows;
}

ListItem MailLists::rowOf(std::span<const MessageSummary *const> thread, const QSet<QString> &own)
{
    // Among messages of the same newest date the first in id order heads the row.
    const MessageSummary *head = thread.front();
    bool unread = false;
    QList<MailAddress> participants;
    for (const MessageSummary *message : thread) {
        if (message->date > head->date)
            head = message;
        unread = unread || !message->seen;
        if (!participants.contains(message->from))
            participants.append(message->from);
    }
    return ListItem{*head, int(thread.size()), unread, participants, own.contains(UnicodeText::qtLowered(head->from.email))};
}

bool MailLists::rowBefore(const MessageSummary &a, const MessageSummary &b)
{
    if (a.pinned != b.pinned)
        return a.pinned;
    if (a.date != b.date)
        return a.date > b.date;
    // Equal keys are ordered by their heads' ids, so that rows carried over land where a rebuild puts them.
    return a.id < b.id;
}

const QList<DaySection> &MailLists::listSections() const
{
    const QList<ListItem> &items = listItems();
    const LocaleCalendar &calendar = LocaleCalendar::current();
    const double now = Timestamp::now();
    const double today = calendar.dayInterval(now).value_or(SearchCalendar::Interval{now, now}).start;
    if (m_sectionCache && m_sectionCache->rev == m_listCacheRev && m_sectionCache->today == today)
        return m_sectionCache->sections;
    const std::optional<std::span<const RowEdit>> edits
        = m_sectionCache && m_sectionCache->today == today ? rowEditsSince(m_sectionCache->mark) : std::nullopt;
    if (edits) {
        // Rows replaced where they stand keep their date and so their section.
        DaySection::Changes changes;
        for (const RowEdit &edit : *edits) {
            if (edit.kind == RowEdit::Kind::inserted)
                changes.inserted(edit.index);
            else if (edit.kind == RowEdit::Kind::removed)
                changes.removed(edit.index);
        }
        DaySection::update(m_sectionCache->sections, items, changes, now, calendar);
        m_sectionCache->rev = m_listCacheRev;
        m_sectionCache->mark = rowEditMark();
    } else {
        m_sectionCache = SectionCache{m_listCacheRev, rowEditMark(), today, DaySection::group(items, now, calendar)};
    }
    return m_sectionCache->sections;
}

// ---- conversations ----------------------------------------------------------------------------

QList<QString> MailLists::expand(const QList<QString> &ids) const
{
    if (!m_source.settings.groupConversations)
        return ids;
    const MailboxSelection selection = this->selection();
    const MatchContext context = matchContext();

    const MessageIndex &index = messageIndex();
    QList<QString> result;
    QSet<QString> seen;
    QSet<QString> widened;
    for (const QString &id : ids) {
        const auto found = m_source.messages.constFind(id);
        if (found == m_source.messages.cend())
            continue;
        const QString key = found->threadKey();
        if (!widened.contains(key)) {
            widened.insert(key);
            QList<QString> partners = index.threads.value(key);
            std::sort(partners.begin(), partners.end());
            for (const QString &partner : std::as_const(partners)) {
                if (!seen.contains(partner) && matches(*m_source.messages.constFind(partner), selection, context)) {
                    seen.insert(partner);
                    result.append(partner);
                }
            }
        }
        if (!seen.contains(id)) {
            seen.insert(id);
            result.append(id);
        }
    }
    return result;
}

QList<MessageSummary> MailLists::conversation(const MessageSummary &message) const
{
    const QString key = message.threadKey();
    QSet<QString> known(message.references.cbegin(), message.references.cend());
    known.insert(message.messageID);
    if (message.inReplyTo)
        known.insert(*message.inReplyTo);
    known.remove(QString());

    // The index holds the messages of the conversation and those of each Message-ID it knows: no walk of the
    // account.
    const MessageIndex &index = messageIndex();
    QSet<QString> ids;
    for (const QString &id : index.threads.value(key))
        ids.insert(id);
    for (const QString &messageID : std::as_const(known)) {
        for (const QString &id : index.copies.value({message.accountID, messageID}))
            ids.insert(id);
    }
    const MatchContext context = matchContext();
    QList<const MessageSummary *> taken;
    for (const QString &id : std::as_const(ids)) {
        const auto candidate = m_source.messages.constFind(id);
        if (candidate == m_source.messages.cend() || candidate->accountID != message.accountID)
            continue;
        const FolderRole role = context.role(*candidate);
        if (role != FolderRole::spam && role != FolderRole::trash)
            taken.append(&*candidate);
    }
    // Oldest first, equal dates in id order: the first copy of each message stays.
    std::sort(taken.begin(), taken.end(), [](const MessageSummary *a, const MessageSummary *b) {
        return a->date != b->date ? a->date < b->date : a->id < b->id;
    });
    QSet<QString> copies;
    QList<MessageSummary> result;
    for (const MessageSummary *each : std::as_const(taken)) {
        const QString copyKey = each->messageID.isEmpty() ? each->id : each->messageID;
        if (copies.contains(copyKey))
            continue;
        copies.insert(copyKey);
        result.append(*each);
    }
    return result;
}
