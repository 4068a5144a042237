/*
 * Backs the message list pane. It keeps the shown rows in m_rows in step with the store's list,
 * and answers the pane's questions and actions. Store changes are merged into one refresh per
 * event-loop turn. refresh takes the cheapest path that fits: moving only the highlight, replaying
 * the store's row edits, or rebuilding every row with its section and separator flags. m_shownRev,
 * m_shownFocus, m_shownSelection, m_shownDay and m_shownMark record what the rows last showed.
 * Clicks, keys, drags and menu rows become store calls.
 */
#include "ListCard.h"

#include "EmptyListState.h"
#include "ListFilter.h"
#include "SnoozeMenu.h"
#include "SyncStatus.h"
#include "TextScale.h"

#include "ReaderLinkPolicy.h"

#include <QClipboard>
#include <QCoroTask>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

namespace {

using Case = MailboxSelection::Case;

bool isInbox(const MailboxSelection &selection)
{
    return selection.kind() == Case::allInboxes || selection.kind() == Case::accountInbox;
}

// Fire and forget: the task holds the engine, so the engine outlives the request even when the account
// goes meanwhile; the result is not looked at.
QCoro::Task<void> fetchOlder(std::shared_ptr<AccountEngine> engine, QString rawPath)
{
    // Asks for olderBatch more messages of one folder, named by its raw path.
    co_await engine->loadOlder(rawPath, ListCard::olderBatch);
}

// chooseFilter takes an index into this array, and filterMenu lists the filters in this order, so
// both follow it.
constexpr std::array<ListFilter, 6> filterOrder{ListFilter::none,       ListFilter::unread,  ListFilter::attachments,
                                                ListFilter::needsReply, ListFilter::waiting, ListFilter::starred};
// Rows of the filter menu before the filters, and the ones after them.
constexpr int filterMenuFirstFilter = 1;
// Row 0 is the "Show" header and the divider follows the six filters, so Mark All as Read is row 1
// + 6 + 1 = 8 and grouping is row 9. filterMenu must append its rows in this order.
constexpr int filterMenuMarkAllRead = filterMenuFirstFilter + int(filterOrder.size()) + 1;
constexpr int filterMenuGrouping = filterMenuMarkAllRead + 1;

} // namespace

// Refreshes at once, so the rows exist before the pane first reads them.
ListCard::ListCard(MailStore &store, std::shared_ptr<StoreClock> clock, QObject *parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)), m_calendar(LocaleCalendar::current()), m_rows(store, m_clock)
{
    // Every store change only schedules, so a burst of changes within one event-loop turn costs a
    // single refresh.
    connect(&m_store, &MailStore::changed, this, [this] { scheduleRefresh(); });
    refresh();
}

void ListCard::scheduleRefresh()
{
    // A refresh already queued reads the store when it runs, so a second one would add nothing.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refreshing, so a change made during the refresh queues another one.
        m_refreshQueued = false;
        refresh();
    });
}

void ListCard::refresh()
{
    // The rows of a whole table the store still works out would keep the window waiting: the rows shown stay,
    // with the highlight moved, until the store announces the end of the work. A list not shown yet starts with
    // the rows its top will hold.
    if (m_shownRev < 0 && showFirstRows())
        return;
    // Only after something was shown; a list never shown takes the full path even while the store
    // warms up.
    if (m_shownRev >= 0 && m_store.mailLists().warmingUp()) {
        const std::optional<QString> &focus = m_store.focusedID();
        const QSet<QString> &selected = m_store.selectedIDs();
        if (focus != m_shownFocus || selected != m_shownSelection)
            moveHighlight(focus, selected);
        return;
    }
    const double now = m_clock->now();
    const std::optional<std::int64_t> today = m_calendar.day(now);
    const QList<ListItem> &items = m_store.listItems();
    const std::int64_t rev = m_store.mailLists().listCacheRev();
    const std::optional<QString> &focus = m_store.focusedID();
    const QSet<QString> &selected = m_store.selectedIDs();
    // Compares today's day number with the day the rows were dated against; a calendar that gives
    // no day counts as a value too.
    const bool newDay = today != m_shownDay;
    const bool highlightMoved = focus != m_shownFocus || selected != m_shownSelection;
    // Same revision, same day and the same row count, with only the highlight moved: only the
    // touched rows are patched.
    if (rev == m_shownRev && !newDay && highlightMoved && m_rows.rowCount() == items.size()) {
        moveHighlight(focus, selected);
    } else if (rev != m_shownRev && !newDay && replayEdits(items, focus, selected)) {
        m_shownRev = rev;
    } else if (rev != m_shownRev || newDay || highlightMoved) {
        setRows(items, m_store.mailLists().listSections(), focus, selected);
        // Rows kept across a new day get their dates rewritten; on the first dating there is no
        // earlier day to rewrite.
        if (newDay && m_shownDay)
            m_rows.refreshDates();
        // Runs before m_shownRev is updated, so on a first fill it records the focus without
        // scrolling to it.
        showHighlight(focus, selected);
        m_shownRev = rev;
        m_shownDay = today;
    }
    // Set whichever path ran, so the next replay starts from here.
    m_shownMark = m_store.mailLists().rowEditMark();
    // Armed on a new day or when no timer is held. The callback clears m_midnight, so the refresh
    // it starts arms the next timer.
    if (newDay || !m_midnight) {
        // Example: at 23:30 the wait is 1800 s; half a second before midnight it is raised to 1 s;
        // a calendar that gives no interval waits an hour.
        const std::optional<SearchCalendar::Interval> interval = m_calendar.dayInterval(now);
        // Looked at again at the next midnight, and at least hourly in case the zone changed meanwhile.
        const double wait = interval ? std::clamp(interval->end - now, 1.0, 3600.0) : 3600.0;
        m_midnight = m_clock->after(wait, [this] {
            m_midnight.reset();
            refresh();
        });
    }
    // Emitted on every refresh, even one where no branch changed the rows.
    emit storeChanged();
}

void ListCard::setRows(const QList<ListItem> &items, const QList<DaySection> &sections,
                       const std::optional<QString> &focus, const QSet<QString> &selected)
{
    QList<ListRowData::Flags> flags(items.size());
    // A row is highlighted when it is the focused message or in the selection.
    for (qsizetype i = 0; i < items.size(); ++i)
        flags[i].selected = focus == items[i].id() || selected.contains(items[i].id());
    for (const DaySection &section : sections) {
        // Clamped so a section reaching past the items marks only rows that exist; such a section
        // keeps the line under its last row.
        const qsizetype end = std::min(section.end(), flags.size());
        for (qsizetype offset = section.first; offset < end; ++offset)
            flags[offset].section = section.title;
        // The last row of a section draws no line; the first of the next one has a header above it.
        if (section.count > 0 && section.end() <= flags.size())
            flags[section.end() - 1].separator = false;
    }
    // A selected row draws its own highlight, so the row above it drops its line.
    for (qsizetype i = 0; i + 1 < flags.size(); ++i) {
        if (flags[i + 1].selected)
            flags[i].separator = false;
    }
    m_rows.setRows(items, flags);
}

bool ListCard::showFirstRows()
{
    // Gives no rows when the store has none ready early, and refresh then takes its usual paths.
    const std::optional<QList<ListItem>> rows = m_store.mailLists().firstRows(firstRows);
    if (!rows)
        return false;
    const std::optional<QString> &focus = m_store.focusedID();
    const QSet<QString> &selected = m_store.selectedIDs();
    // Sectioned as the store sections its own rows.
    setRows(*rows, DaySection::group(*rows), focus, selected);
    showHighlight(focus, selected);
    // Shown, though as no revision of the store's rows: the whole list replaces them once the store has it.
    m_shownRev = m_store.mailLists().listCacheRev();
    emit storeChanged();
    return true;
}

bool ListCard::replayEdits(const QList<ListItem> &items, const std::optional<QString> &focus, const QSet<QString> &selected)
{
    // Beyond this many changes one walk over the rows costs less than following each.
    constexpr std::size_t maxReplayed = 256;
    const std::optional<std::span<const RowEdit>> edits = m_store.mailLists().rowEditsSince(m_shownMark);
    // Falls back to a rebuild when nothing was shown yet, when the store gives no edits since
    // m_shownMark, or when there are more than 256 of them.
    if (m_shownRev < 0 || !edits || edits->size() > maxReplayed)
        return false;
    const QList<DaySection> &sections = m_store.mailLists().listSections();
    // Sections are ordered by first row. upper_bound finds the first section starting after the
    // index, and the section before it holds the row. Example: with sections starting at 0, 5 and
    // 12, row 7 belongs to the one starting at 5. A row before the first section gets no title.
    const auto sectionAt = [&sections](qsizetype index) {
        const auto section = std::upper_bound(sections.cbegin(), sections.cend(), index,
                                              [](qsizetype at, const DaySection &each) { return at < each.first; });
        return section == sections.cbegin() ? QString() : std::prev(section)->title;
    };
    const auto highlighted = [&](qsizetype index) {
        const QString &id = items[index].id();
        return focus == id || selected.contains(id);
    };
    // As a full refresh makes them: no line under a section's last row, nor above a highlighted row.
    const auto flagsAt = [&](qsizetype index) {
        ListRowData::Flags flags;
        flags.selected = highlighted(index);
        flags.section = sectionAt(index);
        const bool lastOfSection = index + 1 == items.size() || sectionAt(index + 1) != flags.section;
        // When lastOfSection is true, including at the last item, && stops before
        // highlighted(index + 1), so no item past the end is read.
        flags.separator = !lastOfSection && !highlighted(index + 1);
        return flags;
    };
    // m_rows applies the edits, using flagsAt for the flags a row should have. A false return
    // sends refresh to a full rebuild.
    if (!m_rows.replay(*edits, items, flagsAt))
        return false;
    // The edits may have moved rows, so the highlight is redone against the rows as they now are.
    moveHighlight(focus, selected);
    return true;
}

void ListCard::moveHighlight(const std::optional<QString> &focus, const QSet<QString> &selected)
{
    // Reads the shown rows, not the store's items: while the store warms up, the two differ.
    const auto highlighted = [&](qsizetype index) {
        const QString &id = m_rows.row(index).id();
        return focus == id || selected.contains(id);
    };
    // moved holds the ids that entered or left the selection. Example: shown {a, b} and now {b, c}
    // give {a, c}. Both the new and the old focus are then added.
    QSet<QString> moved = selected;
    moved.unite(m_shownSelection);
    moved.subtract(QSet<QString>(selected).intersect(m_shownSelection));
    for (const std::optional<QString> &id : {focus, m_shownFocus}) {
        if (id)
            moved.insert(*id);
    }
    QList<qsizetype> touched;
    for (const QString &id : std::as_const(moved)) {
        const int index = m_rows.indexOf(id);
        if (index < 0)
            continue;
        touched.append(index);
        // The row above is touched too, because its separator depends on whether this row is
        // highlighted.
        if (index > 0)
            touched.append(index - 1);
    }
    const qsizetype count = m_rows.rowCount();
    // An index may appear twice; both passes compute the same flags from the same state.
    for (const qsizetype index : std::as_const(touched)) {
        ListRowData::Flags flags = m_rows.row(index).flags;
        flags.selected = highlighted(index);
        // As in a full refresh: no line under a section's last row, nor above a highlighted row.
        const bool lastOfSection = index + 1 == count || m_rows.row(index + 1).flags.section != flags.section;
        flags.separator = !lastOfSection && !highlighted(index + 1);
        m_rows.setFlags(index, flags);
    }
    showHighlight(focus, selected);
}

void ListCard::showHighlight(const std::optional<QString> &focus, const QSet<QString> &selected)
{
    // Scrolls only when there is a focus, it differs from the shown one, and rows were shown
    // before. A first fill or a cleared focus is only recorded.
    const bool focusMoved = focus && m_shownRev >= 0 && focus != m_shownFocus;
    m_shownFocus = focus;
    m_shownSelection = selected;
    if (focusMoved) {
        // A focus that is not among the shown rows is recorded but not scrolled to.
        const int index = m_rows.indexOf(*focus);
        if (index >= 0)
            emit scrollTo(index, true);
    }
}

void ListCard::setCalendar(LocaleCalendar calendar)
{
    m_calendar = calendar;
    m_rows.setCalendar(std::move(calendar));
    // Dropping the timer lets the refresh below arm it again against the new calendar's end of
    // day.
    m_midnight.reset();
    refresh();
}

void ListCard::setEditMode(bool on)
{
    // Each pane setter emits paneChanged only when the value actually changes.
    if (m_editMode == on)
        return;
    m_editMode = on;
    emit paneChanged();
}

void ListCard::setListFocused(bool focused)
{
    if (m_listFocused == focused)
        return;
    m_listFocused = focused;
    emit paneChanged();
}

void ListCard::setScrolling(bool scrolling)
{
    if (m_scrolling == scrolling)
        return;
    m_scrolling = scrolling;
    emit paneChanged();
}

// ---- what the pane shows ---------------------------------------------------------------------

QString ListCard::content() const
{
    // Scheduled mail has a view of its own, whatever the list holds.
    if (m_store.selection().kind() == Case::scheduled)
        return u"scheduled"_qs;
    // While the store works a whole list out, the rows shown say whether there are any.
    const bool empty
        = m_shownRev >= 0 && m_store.mailLists().warmingUp() ? m_rows.rowCount() == 0 : m_store.listItems().isEmpty();
    return empty ? u"empty"_qs : u"rows"_qs;
}

bool ListCard::showSmartTabs() const
{
    return isInbox(m_store.selection()) && m_store.settings().smartInbox && !m_store.navigation().searchActive();
}

bool ListCard::showVIPStrip() const
{
    return m_store.selection().kind() == Case::vips;
}

QString ListCard::filterTitle() const
{
    // Empty when no filter is set, so the header shows no filter title.
    return m_store.listScope().filter() == ListFilter::none ? QString() : ::title(m_store.listScope().filter());
}

QStringList ListCard::subtitleParts() const
{
    const MailboxSelection &selection = m_store.selection();
    const bool searching = m_store.navigation().searchActive();
    // Outside search, drafts replace the whole subtitle with the draft count.
    if (selection.kind() == Case::allDrafts && !searching) {
        // For drafts the "unread" count is the number of drafts.
        const int drafts = m_store.unreadCount(selection);
        if (drafts == 0)
            return {u"No drafts"_qs};
        return {drafts == 1 ? u"1 draft"_qs : QString::number(drafts) + u" drafts"_qs};
    }
    // Inboxes count unread messages; any other mailbox asks the list store for its unseen count.
    const int counted
        = isInbox(selection) ? m_store.unreadCount(selection) : m_store.mailLists().unseenCount(selection);
    QStringList parts;
    // For all inboxes outside search: the focused account's address when one is focused (nothing
    // if that address is blank), otherwise the account count, for example "2 accounts".
    if (selection.kind() == Case::allInboxes && !searching) {
        if (const Account *account = m_store.membership().focusedAccount()) {
            const QString email = account->email.trimmed();
            if (!email.isEmpty())
                parts.append(email);
        } else {
            const qsizetype accounts = m_store.sidebarAccounts().size();
            parts.append(accounts == 1 ? u"1 account"_qs : QString::number(accounts) + u" accounts"_qs);
        }
    }
    if (counted > 0 && !searching)
        parts.append(QString::number(counted) + u" unread"_qs);
    using Phase = SyncStatus::Phase;
    const auto &states = m_store.syncState();
    const bool working = std::any_of(states.cbegin(), states.cend(), [](const SyncStatus &status) {
        return status.phase == Phase::connecting || status.phase == Phase::syncing || status.phase == Phase::error;
    });
    // The sync time is added when nothing else would show, or while any account is connecting,
    // syncing or failed. Example: all inboxes with two accounts, three unread and every account
    // idle give "2 accounts" and "3 unread".
    if (parts.isEmpty() || working)
        parts.append(m_store.syncProgress().updatedText(m_clock->now()));
    return parts;
}

bool ListCard::busy() const
{
    return m_store.syncProgress().checking();
}

QString ListCard::searchShown() const
{
    return m_store.navigation().searchActive() ? m_store.searchText() : u"Search everything"_qs;
}

QString ListCard::editAllTitle() const
{
    // Nothing selected: only whether the list is empty tells, which needs no whole list.
    const qsizetype selected = m_store.selectedIDs().size();
    // With a selection, the button reads None once as many ids are selected as the list has items;
    // only the counts are compared.
    const bool all = selected == 0 ? m_store.mailLists().listEmpty() : selected == m_store.listItems().size();
    return all ? u"None"_qs : u"All"_qs;
}

bool ListCard::twoRowHeader() const
{
    // Narrower than this the title no longer fits beside the buttons and the sidebar button.
    constexpr double oneRowWidth = 380;
    return m_store.sidebarMode() == MailStore::SidebarMode::hidden && !m_store.settings().readerHidden
        && m_store.listWidth() < oneRowWidth;
}

bool ListCard::readerButton() const
{
    return m_store.settings().readerHidden && !m_store.windowColumns().isWide();
}

bool ListCard::showSidebarButton() const
{
    return m_store.sidebarMode() == MailStore::SidebarMode::hidden;
}

QVariantList ListCard::filterMenu() const
{
    auto row = [](const QString &title, const QString &kind, bool checked = false, const QString &icon = {},
                  const QString &symbol = {}) {
        return QVariantMap{{u"title"_qs, title}, {u"kind"_qs, kind}, {u"checked"_qs, checked},
                           {u"icon"_qs, icon},   {u"symbol"_qs, symbol}};
    };
    // Rows are appended in the order the filterMenu* constants assume, so a row added before the
    // grouping row shifts the indices they decode.
    QVariantList rows{row(u"Show"_qs, u"header"_qs)};
    for (const ListFilter filter : filterOrder)
        rows.append(row(::title(filter), u"action"_qs, filter == m_store.listScope().filter()));
    rows.append(row({}, u"divider"_qs));
    rows.append(row(u"Mark All as Read"_qs, u"action"_qs, false, u"mail-open-01"_qs));
    rows.append(row(u"Group Conversations"_qs, u"action"_qs, m_store.settings().groupConversations, {},
                    u"bubble.left.and.bubble.right"_qs));
    return rows;
}

std::optional<QString> ListCard::loadFailure() const
{
    const MailboxSelection &selection = m_store.selection();
    // Only a single folder can lack a first load; unified and other views report no failure.
    if (selection.kind() != MailboxSelection::Case::folder)
        return std::nullopt;
    // A folder's UIDVALIDITY is known from its first pass on: until then nothing of it was loaded.
    const std::optional<Folder> folder = m_store.folder(selection.accountID(), selection.rawPath());
    // A folder the store does not know, or one already loaded (non-zero UIDVALIDITY), has no
    // failure to report.
    if (!folder || folder->uidValidity != 0)
        return std::nullopt;
    const SyncStatus status = m_store.syncState().value(selection.accountID());
    // The status message is shown only while the account is in error or offline and the status
    // carries one.
    if ((status.phase != SyncStatus::Phase::error && status.phase != SyncStatus::Phase::offline) || !status.message)
        return std::nullopt;
    return status.message;
}

QVariantMap ListCard::emptyState() const
{
    const EmptyListState state = EmptyListState::of(m_store.navigation().searchActive(), m_store.searchText(),
        m_store.listScope().filter(), m_store.selection(), m_store.listScope().allTabs(), m_store.listScope().category(),
        loadFailure());
    return {{u"title"_qs, state.title}, {u"icon"_qs, state.icon}, {u"hint"_qs, state.hint}, {u"vipHint"_qs, state.vipHint}};
}

double ListCard::textScale() const
{
    return ::textScale(m_store.settings().textSize);
}

// ---- a row's own buttons ---------------------------------------------------------------------

void ListCard::unstar(const QString &id)
{
    m_store.organiser().setFlagged({id}, false, true);
}

void ListCard::toggleRead(const QString &id)
{
    m_store.organiser().toggleSeen(QList<QString>{id});
}

void ListCard::toggleNeedsReply(const QString &id)
{
    m_store.organiser().toggleNeedsReply(QList<QString>{id});
}

void ListCard::trashMessage(const QString &id)
{
    m_store.trash(QList<QString>{id});
}

void ListCard::archiveMessage(const QString &id)
{
    m_store.move(QList<QString>{id}, FolderRole::archive, u"Archived"_qs);
}

void ListCard::snoozeUntilTomorrow(const QString &id)
{
    // Local wall time: across a change to or from summer time the hour stays, not the 24 hours.
    const double now = m_clock->now();
    // The clock gives seconds and QDateTime works in milliseconds. An invalid result snoozes until
    // now.
    const QDateTime tomorrow = QDateTime::fromMSecsSinceEpoch(std::int64_t(now * 1000)).addDays(1);
    m_store.snooze(QList<QString>{id}, tomorrow.isValid() ? double(tomorrow.toMSecsSinceEpoch()) / 1000 : now);
}

bool ListCard::copyCode(const QString &id)
{
    const auto found = m_store.messages().constFind(id);
    if (found == m_store.messages().cend() || !found->code)
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(*found->code);
    // Every copy is logged with the code and the message it came from.
    m_store.activityLog().log(ActivityItem::Kind::code, u"Copied a sign-in code"_qs, *found->code, id);
    return true;
}

QUrl ListCard::signInLink(const QString &text)
{
    // Only web links: the chip names no address, so nothing the user could check before it opens.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // StrictMode refuses text that QUrl would otherwise patch up. Any other scheme, an empty host,
    // or a policy decision other than open yields an empty URL.
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty()
        || ReaderLinkPolicy::decide(url) != ReaderLinkPolicy::Decision::open)
        return {};
    return url;
}

bool ListCard::openLink(const QString &id)
{
    const auto found = m_store.messages().constFind(id);
    // Only a message that has a magic link and no code opens one. The result is also false when
    // the URL is refused or the desktop cannot open it.
    if (found == m_store.messages().cend() || found->code || !found->magicLink)
        return false;
    const QUrl url = signInLink(*found->magicLink);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

// ---- clicks, keys, drags, menus --------------------------------------------------------------

void ListCard::click(const QString &id, int modifiers)
{
    setListFocused(true);
    const Qt::KeyboardModifiers held(modifiers);
    // Qt reports the Command key of macOS as Control, so this is Command there and Control elsewhere.
    if (m_editMode || held.testFlag(Qt::ControlModifier)) {
        QSet<QString> selected = m_store.selectedIDs();
        // remove returns false when the id was absent, so the row is toggled. The anchor moves to
        // it for the next Shift-click.
        if (!selected.remove(id))
            selected.insert(id);
        m_store.setSelectedIDs(std::move(selected));
        m_anchorID = id;
        return;
    }
    if (held.testFlag(Qt::ShiftModifier)) {
        // The range starts at the last plain or toggling click, or at the focused row when there
        // was none.
        const std::optional<QString> start = m_anchorID ? m_anchorID : m_store.focusedID();
        if (start) {
            const QList<ListItem> &items = m_store.listItems();
            auto position = [&](const QString &wanted) {
                const auto found = std::find_if(items.cbegin(), items.cend(),
                                                [&](const ListItem &item) { return item.id() == wanted; });
                return found == items.cend() ? qsizetype(-1) : qsizetype(found - items.cbegin());
            };
            const qsizetype i = position(*start);
            const qsizetype j = position(id);
            // Both ends are found by position in the store's items. The range replaces the
            // selection and the anchor stays, so later Shift-clicks pivot on it. If either end is
            // missing, the click acts as a plain one.
            if (i >= 0 && j >= 0) {
                QSet<QString> range;
                for (qsizetype k = std::min(i, j); k <= std::max(i, j); ++k)
                    range.insert(items[k].id());
                m_store.setSelectedIDs(std::move(range));
                return;
            }
        }
    }
    m_anchorID = id;
    const std::optional<QString> left = m_store.focusedID();
    // With mark-on-leave, the message being left is marked seen before the new one opens; clicking
    // the focused row again marks nothing.
    if (m_store.settings().markRead == MarkReadPolicy::onLeave && left && *left != id)
        m_store.setSeen({*left}, true, false);
    m_store.open(id);
    if (m_store.windowColumns().isWide())
        m_store.windowState().setWideReaderOpen(true);
}

bool ListCard::key(int key, const QString &text, int modifiers)
{
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // Scrolls only when the new focus is among the shown rows.
        m_store.navigation().moveFocus(key == Qt::Key_Down ? 1 : -1);
        if (const std::optional<QString> &focus = m_store.focusedID()) {
            const int index = m_rows.indexOf(*focus);
            if (index >= 0)
                emit scrollTo(index, false);
        }
        return true;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Given no ids, the store chooses the targets itself.
        m_store.trash(std::nullopt);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return matters only in the wide layout with a focused message; otherwise the key is left
        // unhandled.
        if (!m_store.windowColumns().isWide() || !m_store.focusedID())
            return false;
        if (!m_store.windowState().wideReaderOpen())
            m_store.windowState().setWideReaderOpen(true);
        return true;
    case Qt::Key_Escape:
        // Escape clears the VIP filter first, then the search, one per press.
        if (m_store.listScope().vipFilter()) {
            m_store.listScope().setVipFilter(std::nullopt);
            return true;
        }
        if (m_store.navigation().searchActive()) {
            m_store.setSearchText({});
            return true;
        }
        return false;
    default:
        break;
    }
    // Only single characters go to the Gmail scheme: letters and #, ! or /. Everything else stays
    // unhandled.
    if (text.size() == 1 && (text.front().isLetter() || text == u"#" || text == u"!" || text == u"/"))
        return gmailKey(text, Qt::KeyboardModifiers(modifiers));
    return false;
}

bool ListCard::gmailKey(const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (m_store.settings().shortcutScheme != ShortcutScheme::gmail)
        return false;
    // Shift is allowed, because the typed character itself tells whether it was shifted: "u" is
    // unhandled while "U" marks unread.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    if (text == u"j")
        m_store.navigation().moveFocus(1);
    else if (text == u"k")
        m_store.navigation().moveFocus(-1);
    else if (text == u"e")
        m_store.move(std::nullopt, FolderRole::archive, u"Archived"_qs);
    else if (text == u"#")
        m_store.trash(std::nullopt);
    else if (text == u"r")
        m_store.replyInline(false);
    else if (text == u"a")
        m_store.replyInline(true);
    else if (text == u"f")
        m_store.compose(ComposeRequest::Kind::forward, m_store.focusedID());
    else if (text == u"s") {
        const QList<QString> targets = m_store.navigation().actionTargets();
        const auto &messages = m_store.messages();
        // Stars every target unless all are already starred, then unstars them. An id missing from
        // the messages counts as unstarred.
        const bool allStarred = !targets.isEmpty() && std::all_of(targets.cbegin(), targets.cend(), [&](const QString &id) {
            const auto found = messages.constFind(id);
            return found != messages.cend() && found->flagged;
        });
        m_store.organiser().setFlagged(targets, !allStarred, true);
    } else if (text == u"c")
        // A new message quotes nothing, so the store opens its window at once.
        m_store.compose(ComposeRequest::Kind::new_, std::nullopt);
    else if (text == u"b")
        SnoozeMenu::quickSnooze(m_store);
    else if (text == u"!")
        m_store.move(std::nullopt, FolderRole::spam, u"Moved to Spam"_qs);
    else if (text == u"U")
        m_store.setSeen(m_store.navigation().actionTargets(), false, true);
    else if (text == u"I")
        m_store.setSeen(m_store.navigation().actionTargets(), true, true);
    else if (text == u"z")
        m_store.undoNewest();
    else if (text == u"/")
        m_store.windowState().setShowPalette(true);
    else
        return false;
    return true;
}

QList<QString> ListCard::selectedList() const
{
    const QSet<QString> &selected = m_store.selectedIDs();
    // QSet iteration order is arbitrary, so this list has no defined order.
    return QList<QString>(selected.cbegin(), selected.cend());
}

QString ListCard::dragPayload(const QString &id) const
{
    // Dragging a selected row drags the whole selection; an unselected row drags alone. The ids go
    // through mailLists().expand and are joined with newlines.
    const QList<QString> dragged = m_store.selectedIDs().contains(id) ? selectedList() : QList<QString>{id};
    return m_store.mailLists().expand(dragged).join(u'\n');
}

int ListCard::dragCount(const QString &id) const
{
    const QSet<QString> &selected = m_store.selectedIDs();
    // 1 unless the row belongs to a selection of two or more.
    return selected.contains(id) && selected.size() >= 2 ? int(selected.size()) : 1;
}

QString ListCard::dragLabel(const QString &id) const
{
    const int count = dragCount(id);
    if (count >= 2)
        return QString::number(count) + u" messages"_qs;
    const auto found = m_store.messages().constFind(id);
    return found == m_store.messages().cend() ? QString() : found->subject;
}

QStringList ListCard::menuTargets(const QString &id) const
{
    const QSet<QString> &selected = m_store.selectedIDs();
    // The same rule as dragCount: the menu acts on the selection only when the row is part of one
    // with at least two rows.
    if (selected.contains(id) && selected.size() >= 2)
        return selectedList();
    return {id};
}

void ListCard::rowShown(int index)
{
    // Showing the last row asks every visible folder for older mail, and each time it is shown
    // again it asks again.
    if (index >= 0 && index + 1 == m_rows.rowCount())
        loadOlder();
}

void ListCard::loadOlder()
{
    for (const auto &[accountID, rawPath] : visibleFolders()) {
        // An account without an engine is skipped. The engine is moved into the task, which keeps
        // it alive for the request.
        if (std::shared_ptr<AccountEngine> engine = m_store.engineRoster().engine(accountID))
            fetchOlder(std::move(engine), rawPath);
    }
}

QList<std::pair<QString, QString>> ListCard::visibleFolders() const
{
    const MailboxSelection &selection = m_store.selection();
    if (selection.kind() == Case::folder)
        return {{selection.accountID(), selection.rawPath()}};
    if (selection.kind() == Case::accountInbox) {
        const std::optional<Folder> inbox = m_store.folder(selection.accountID(), FolderRole::inbox);
        if (!inbox)
            return {};
        return {{selection.accountID(), inbox->rawPath}};
    }
    // Any other selection is a unified view: one folder of its role per account in the workspace
    // scope, skipping unknown and demo accounts and accounts without such a folder. A view with no
    // unified role loads nothing.
    const std::optional<FolderRole> role = selection.unifiedRole();
    if (!role)
        return {};
    QList<std::pair<QString, QString>> folders;
    const QSet<QString> scope = m_store.membership().matchContext().workspaceScope;
    for (const QString &accountID : scope) {
        const Account *account = m_store.account(accountID);
        if (!account || account->isDemo)
            continue;
        if (const std::optional<Folder> folder = m_store.folder(accountID, *role))
            folders.append({accountID, folder->rawPath});
    }
    return folders;
}

// ---- header ----------------------------------------------------------------------------------

void ListCard::toggleEditMode()
{
    setEditMode(!m_editMode);
    // Leaving edit mode collapses the selection to the focused message, or to none.
    if (m_editMode)
        return;
    const std::optional<QString> &focus = m_store.focusedID();
    m_store.setSelectedIDs(focus ? QSet<QString>{*focus} : QSet<QString>{});
}

void ListCard::chooseFilter(int filter)
{
    if (filter < 0 || filter >= int(filterOrder.size()))
        return;
    // Choosing the current filter again changes nothing in the store.
    if (m_store.listScope().filter() != filterOrder[filter])
        m_store.listScope().setFilter(filterOrder[filter]);
}

void ListCard::filterMenuChosen(int row)
{
    // Row 0, the header, and row 7, the divider, match no branch and do nothing.
    if (row >= filterMenuFirstFilter && row < filterMenuFirstFilter + int(filterOrder.size()))
        chooseFilter(row - filterMenuFirstFilter);
    else if (row == filterMenuMarkAllRead)
        m_store.organiser().markAllRead();
    else if (row == filterMenuGrouping)
        m_store.changeSettings([](AppSettings &settings) { settings.groupConversations = !settings.groupConversations; });
}

void ListCard::checkMail()
{
    m_store.checkMail(false);
}

void ListCard::showReader()
{
    m_store.windowColumns().toggleReader();
}

void ListCard::showSidebar()
{
    m_store.windowColumns().showSidebar();
}

void ListCard::openSearch()
{
    m_store.windowState().setPaletteStartsWithCommands(false);
    m_store.windowState().setShowPalette(true);
}

void ListCard::clearSearch()
{
    m_store.setSearchText({});
}

// ---- edit bar --------------------------------------------------------------------------------

void ListCard::selectAllOrNone()
{
    const QList<ListItem> &items = m_store.listItems();
    // Compares counts only: when as many ids are selected as there are items, the click clears the
    // selection.
    if (m_store.selectedIDs().size() == items.size()) {
        m_store.setSelectedIDs({});
        return;
    }
    QSet<QString> all;
    all.reserve(items.size());
    // Otherwise every listed item becomes selected, replacing any partial selection.
    for (const ListItem &item : items)
        all.insert(item.id());
    m_store.setSelectedIDs(std::move(all));
}

void ListCard::markSelectionRead()
{
    const QList<QString> ids = m_store.mailLists().expand(selectedList());
    const auto &messages = m_store.messages();
    // Marks all of them read if any is unread, otherwise marks all unread. Example: one unread
    // among three marks all three read. Ids missing from the messages count as read.
    const bool anyUnread = std::any_of(ids.cbegin(), ids.cend(), [&](const QString &id) {
        const auto found = messages.constFind(id);
        return found != messages.cend() && !found->seen;
    });
    m_store.setSeen(ids, anyUnread, true);
}

void ListCard::archiveSelection()
{
    m_store.move(selectedList(), FolderRole::archive, u"Archived"_qs);
}

void ListCard::deleteSelection()
{
    m_store.trash(selectedList());
}

void ListCard::editDone()
{
    setEditMode(false);
}
