/*
 * Keeps the list view's message rows as a vector of owned rows and turns each new list into as few
 * Qt model signals as it can. setRows matches rows by message id. It keeps a common head and tail,
 * then handles the middle one of two ways: it removes and reinserts it, or, when both middle
 * lengths are at most maxMoveSearch, it removes the rows that went, inserts the new ones and moves
 * the rest into order. replay applies a list of single-row edits instead. Both paths end in
 * update, which signals only rows whose item or flags differ, and data works out each role's value
 * from a row only when the view asks for it.
 */
#include "ListRowModel.h"

#include "ListDate.h"
#include "MailStore.h"
#include "MessageRowText.h"

#include <QSet>

#include <algorithm>
#include <iterator>

// The calendar comes from the current locale once, here; a later change reaches the rows only
// through setCalendar.
ListRowModel::ListRowModel(const MailStore &store, std::shared_ptr<StoreClock> clock, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_clock(std::move(clock)), m_calendar(LocaleCalendar::current())
{
}

void ListRowModel::setRows(const QList<ListItem> &items, const QList<ListRowData::Flags> &flags)
{
    Q_ASSERT(items.size() == flags.size());
    const qsizetype oldSize = qsizetype(m_rows.size());
    const qsizetype newSize = items.size();
    // Head and tail are matched by id only; rows inside them are still compared field by field in
    // update. Example: old A B C D against new A C B D gives prefix 1 and suffix 1, so only the
    // middle B C against C B is worked on, ending as one move of C above B.
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_rows[prefix]->id() == items.at(prefix).id())
        ++prefix;
    qsizetype suffix = 0;
    // Bounding by the sizes less the prefix keeps head and tail from claiming the same row: old A
    // against new A A gives prefix 1, suffix 0, and one row to insert.
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && m_rows[oldSize - 1 - suffix]->id() == items.at(newSize - 1 - suffix).id())
        ++suffix;
    // The head keeps its indices through everything after, so it can be brought up to date first.
    for (qsizetype i = 0; i < prefix; ++i)
        update(i, items.at(i), flags.at(i));
    const qsizetype oldCount = oldSize - prefix - suffix;
    const qsizetype newCount = newSize - prefix - suffix;
    // With both middles empty only field changes are left, and the two update loops cover them.
    if (oldCount > 0 || newCount > 0) {
        if (oldCount > maxMoveSearch || newCount > maxMoveSearch)
            replaceMiddle(prefix, oldCount, items, flags, newCount);
        else
            reorderMiddle(prefix, oldCount, items, flags, newCount);
    }
    // The rows after the changed stretch now stand at their new indices.
    for (qsizetype i = newSize - suffix; i < newSize; ++i)
        update(i, items.at(i), flags.at(i));
}

// at is worked out before any row is touched because an inserted row is filled with the item it
// will stand at after every later edit, which only the whole list of edits tells.
bool ListRowModel::replay(std::span<const RowEdit> edits, const QList<ListItem> &items,
                          const std::function<ListRowData::Flags(qsizetype)> &flagsAt)
{
    using Kind = RowEdit::Kind;
    // Where each change's row (for a row taken out, the one that was above it) stands after all of them,
    // followed through the changes after it; -1 once it left.
    std::vector<qsizetype> at(edits.size());
    for (std::size_t e = 0; e < edits.size(); ++e) {
        const RowEdit &edit = edits[e];
        for (std::size_t earlier = 0; earlier < e; ++earlier) {
            qsizetype &place = at[earlier];
            if (place < 0)
                continue;
            // A later removal drops a tracked row it hits and pulls up the rows below it; a later
            // insertion pushes down rows at or below its index. Example: an insertion at 0
            // followed by a removal at 3 keeps 0 for the insertion and records 2 for the removal.
            if (edit.kind == Kind::removed)
                place = place == edit.index ? -1 : place - (place > edit.index ? 1 : 0);
            else if (edit.kind == Kind::inserted)
                place += place >= edit.index ? 1 : 0;
        }
        // An edit of any other kind changes no row count and only marks its row for an update.
        at[e] = edit.kind == Kind::removed ? edit.index - 1 : edit.index;
    }
    for (std::size_t e = 0; e < edits.size(); ++e) {
        const RowEdit &edit = edits[e];
        // An index past the end is refused, and only an insertion may use the index equal to the
        // row count, which appends. Edits applied before a refusal stay applied.
        if (edit.index < 0 || edit.index > qsizetype(m_rows.size())
            || (edit.kind != Kind::inserted && edit.index == qsizetype(m_rows.size())))
            return false;
        if (edit.kind == Kind::removed) {
            removeRun(edit.index, edit.index);
        } else if (edit.kind == Kind::inserted) {
            // A row put in and taken out again before the end shows nothing of its own meanwhile.
            const qsizetype final = at[e];
            // A final place of -1 means a later edit takes the row out again, so it goes in empty
            // instead of with data from an unrelated index.
            ListRowData row = final >= 0 && final < items.size() ? ListRowData{items.at(final), flagsAt(final)} : ListRowData{};
            beginInsertRows({}, int(edit.index), int(edit.index));
            m_rows.insert(m_rows.begin() + edit.index, std::make_unique<ListRowData>(std::move(row)));
            endInsertRows();
        }
    }
    // Only the count is checked here; the ids of the resulting rows are not compared with those of
    // items.
    if (qsizetype(m_rows.size()) != items.size())
        return false;
    // Each tracked row and the one above it are refreshed. Sorting and dropping duplicates sends
    // at most one update per row, and -1, the row above index 0, is skipped.
    QList<qsizetype> touched;
    for (const qsizetype place : at) {
        if (place >= 0)
            touched << place << place - 1;
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const qsizetype index : std::as_const(touched)) {
        if (index >= 0)
            update(index, items.at(index), flagsAt(index));
    }
    return true;
}

// No roles are named in dataChanged, so the view re-reads every role of the row; the equality
// check is what keeps an unchanged row from being redrawn.
void ListRowModel::update(qsizetype index, const ListItem &item, const ListRowData::Flags &flags)
{
    ListRowData &row = *m_rows[index];
    if (row.item == item && row.flags == flags)
        return;
    row.item = item;
    row.flags = flags;
    emit dataChanged(this->index(int(index)), this->index(int(index)));
}

// Leaves the item alone, for changes such as selection or section that do not touch the message.
void ListRowModel::setFlags(qsizetype index, const ListRowData::Flags &flags)
{
    ListRowData &row = *m_rows[size_t(index)];
    if (row.flags == flags)
        return;
    row.flags = flags;
    emit dataChanged(this->index(int(index)), this->index(int(index)));
}

// Used above maxMoveSearch: rows that only moved are removed and put back as new rows, but the
// cost stays linear in the stretch.
void ListRowModel::replaceMiddle(qsizetype from, qsizetype oldCount, const QList<ListItem> &items,
                                 const QList<ListRowData::Flags> &flags, qsizetype newCount)
{
    if (oldCount > 0)
        removeRun(from, from + oldCount - 1);
    if (newCount > 0)
        insertRun(from, from + newCount - 1, items, flags);
}

// first and last index both items and the rows. The new rows are built first so that m_rows shifts
// its tail once for the whole run.
void ListRowModel::insertRun(qsizetype first, qsizetype last, const QList<ListItem> &items,
                             const QList<ListRowData::Flags> &flags)
{
    beginInsertRows({}, int(first), int(last));
    std::vector<std::unique_ptr<ListRowData>> added;
    added.reserve(last - first + 1);
    for (qsizetype i = first; i <= last; ++i)
        added.push_back(std::make_unique<ListRowData>(ListRowData{items.at(i), flags.at(i)}));
    m_rows.insert(m_rows.begin() + first, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    endInsertRows();
}

void ListRowModel::reorderMiddle(qsizetype from, qsizetype oldCount, const QList<ListItem> &items,
                                 const QList<ListRowData::Flags> &flags, qsizetype newCount)
{
    QSet<QString> staying;
    staying.reserve(newCount);
    for (qsizetype i = from; i < from + newCount; ++i)
        staying.insert(items.at(i).id());
    // Removals first, from the end, a run of neighbours at a time.
    qsizetype end = from + oldCount;
    // Working from the bottom keeps the indices of the rows still to be checked valid after each
    // removal, and adjacent leaving rows go in one removal signal. end follows the old stretch's
    // end as it shrinks.
    for (qsizetype i = end - 1; i >= from;) {
        if (staying.contains(m_rows[i]->id())) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first - 1 >= from && !staying.contains(m_rows[first - 1]->id()))
            --first;
        removeRun(first, i);
        end -= i - first + 1;
        i = first - 1;
    }
    // What is left of the old stretch is a subset of the new one: walk the new order, moving rows up to
    // their place or inserting the ones that are new.
    QSet<QString> left;
    left.reserve(end - from);
    for (qsizetype i = from; i < end; ++i)
        left.insert(m_rows[i]->id());
    // Rows from `from` to k-1 are in their final order; end marks where the remaining old rows
    // stop and the tail begins, which is why the match below also checks k < end.
    for (qsizetype k = from; k < from + newCount; ++k) {
        const QString &wanted = items.at(k).id();
        if (k < end && m_rows[k]->id() == wanted) {
            update(k, items.at(k), flags.at(k));
            continue;
        }
        if (!left.contains(wanted)) {
            // New rows that follow one another go in as one run: each row put in alone would shift every row
            // after it, a whole list's worth for each when an undo brings a thousand back at the top.
            qsizetype last = k;
            while (last + 1 < from + newCount && !left.contains(items.at(last + 1).id()))
                ++last;
            insertRun(k, last, items, flags);
            // The inserted rows already stand at k to last, so the loop goes on after them and end
            // moves down by their count.
            end += last - k + 1;
            k = last;
            continue;
        }
        // A row left of the old stretch and not yet placed stands below its place.
        qsizetype found = k + 1;
        while (m_rows[found]->id() != wanted)
            ++found;
        // beginMoveRows takes the destination as an index in the list before the move; with k
        // above found, the row lands at k. std::rotate then shifts rows k to found-1 down by one.
        beginMoveRows({}, int(found), int(found), {}, int(k));
        std::rotate(m_rows.begin() + k, m_rows.begin() + found, m_rows.begin() + found + 1);
        endMoveRows();
        update(k, items.at(k), flags.at(k));
    }
}

// first and last are both inclusive.
void ListRowModel::removeRun(qsizetype first, qsizetype last)
{
    beginRemoveRows({}, int(first), int(last));
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    endRemoveRows();
}

// Each row is copied by value, so later changes to the model do not reach the returned list.
QList<ListRowData> ListRowModel::rows() const
{
    QList<ListRowData> copy;
    copy.reserve(qsizetype(m_rows.size()));
    for (const std::unique_ptr<ListRowData> &row : m_rows)
        copy.append(*row);
    return copy;
}

// A linear scan that returns the first row with that id.
int ListRowModel::indexOf(const QString &id) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->id() == id)
            return int(i);
    }
    return -1;
}

void ListRowModel::setCalendar(LocaleCalendar calendar)
{
    m_calendar = std::move(calendar);
    refreshDates();
}

void ListRowModel::refreshDates()
{
    // Only DateRole is named, so views re-read the dates and nothing else; with no rows no signal
    // is sent, which keeps index(-1) out of it.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size() - 1)), {DateRole});
}

int ListRowModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

namespace {

QVariantList chipList(const QList<MessageRowText::Chip> &chips)
{
    // Each chip becomes a map with the keys the view reads; the color key is left out for an
    // invalid colour.
    QVariantList list;
    for (const MessageRowText::Chip &chip : chips) {
        QVariantMap map{{u"title"_qs, chip.title}, {u"icon"_qs, chip.icon}, {u"symbol"_qs, chip.symbol},
                        {u"tooltip"_qs, chip.tooltip}};
        // Without a colour the view takes the palette's tertiary text.
        if (chip.color.isValid())
            map.insert(u"color"_qs, chip.color);
        list.append(map);
    }
    return list;
}

} // namespace

QVariant ListRowModel::data(const QModelIndex &index, int role) const
{
    // An invalid or out-of-range index yields an empty QVariant, as does a role outside the enum.
    if (!index.isValid() || std::size_t(index.row()) >= m_rows.size())
        return {};
    const ListRowData &row = *m_rows[std::size_t(index.row())];
    const MessageSummary &message = row.item.message;
    switch (Role(role)) {
    case IDRole: return message.id;
    case SectionRole: return row.flags.section;
    case SelectedRole: return row.flags.selected;
    case SeparatorRole: return row.flags.separator;
    case SubjectRole: return message.subject;
    case SenderRole:
        // senderLine gets only a predicate for the user's own addresses, not the store, so it can
        // skip them in a conversation's names.
        return MessageRowText::senderLine(row.item, m_store.role(message),
                                          [this](const MailAddress &address) { return m_store.accountDirectory().isMine(address); });
    case PreviewRole: return MessageRowText::previewText(row.item);
    // Worked out for the rows the view asks for, not for the whole list on every rebuild.
    case DateRole: return ListDate::list(message.date, m_clock->now(), m_calendar);
    // Unread when the thread flag is set or the message itself is not seen.
    case UnreadRole: return row.item.unreadInThread || !message.seen;
    case CountRole: return row.item.count;
    case FlaggedRole: return message.flagged;
    case PinnedRole: return message.pinned;
    // A snooze whose time has passed counts as not snoozed.
    case SnoozedRole: return message.snoozedUntil && *message.snoozedUntil > m_clock->now();
    case ChipsRole: return chipList(MessageRowText::lineTwoChips(row.item, m_store));
    case WideChipsRole: return chipList(MessageRowText::wideChips(row.item, m_store));
    case AccountTagRole: {
        const std::optional<MessageRowText::AccountTag> tag = MessageRowText::accountTag(message, m_store);
        if (!tag)
            return {};
        return QVariantMap{{u"shortName"_qs, tag->shortName}, {u"ink"_qs, tag->ink}, {u"tooltip"_qs, tag->tooltip},
                           {u"provider"_qs, rawValue(tag->provider)}, {u"glyphInk"_qs, tag->glyphInk}};
    }
    case BarRole: {
        const MessageRowText::Bar bar = MessageRowText::standardBar(row.item, m_store);
        return QVariantMap{{u"shown"_qs, bar.shown}, {u"wideShown"_qs, bar.wideShown}, {u"emphasised"_qs, bar.emphasised}, {u"color"_qs, bar.color},
                           {u"tooltip"_qs, bar.tooltip}};
    }
    case BackgroundRole:
        return MessageRowText::background(row.item, row.flags.selected, m_store.settings().unreadStyle);
    case CodeRole: return message.code.value_or(QString());
    // A message with a code gives an empty link, so at most one of the two is non-empty.
    case LinkRole: return message.code ? QString() : message.magicLink.value_or(QString());
    case FromNameRole: return message.from.display();
    case FromEmailRole: return message.from.email;
    case SeenRole: return message.seen;
    case NeedsReplyRole: return message.needsReply;
    case AttachmentsRole: return message.hasAttachments;
    // Unlike BarRole this depends only on the settings and the account, not on the row's unread
    // state.
    case BarColorRole: return MessageRowText::barColor(m_store.settings(), m_store.account(message.accountID));
    }
    return {};
}

QHash<int, QByteArray> ListRowModel::roleNames() const
{
    // These names are the properties the QML delegates read, and each must stay paired with its
    // enum value.
    return {{IDRole, "messageID"}, {SectionRole, "section"},   {SelectedRole, "selected"},
            {SeparatorRole, "separator"}, {SubjectRole, "subject"}, {SenderRole, "sender"},
            {PreviewRole, "preview"},  {DateRole, "date"},        {UnreadRole, "unread"},
            {CountRole, "count"},      {FlaggedRole, "flagged"},     {PinnedRole, "pinned"},
            {SnoozedRole, "snoozed"},  {ChipsRole, "chips"},         {AccountTagRole, "accountTag"},
            {BarRole, "bar"},          {BackgroundRole, "background"}, {CodeRole, "code"},
            {LinkRole, "link"},        {FromNameRole, "fromName"},   {FromEmailRole, "fromEmail"},
            {SeenRole, "seen"},        {NeedsReplyRole, "needsReply"}, {AttachmentsRole, "attachments"},
            {BarColorRole, "barColor"}, {WideChipsRole, "wideChips"}};
}
