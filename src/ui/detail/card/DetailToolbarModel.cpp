/*
 * Backs the reading card's toolbar with three kinds of member: read-only state drawn from the
 * focused message and the store, actions that work on the store's current targets, and drop menus
 * built as DropItem rows. rows() builds a menu and hands it to an entry of m_menus, keyed by name.
 * choose() later finds that entry and runs the picked row, so a menu must be built by rows()
 * before a choice in it can take effect. The model emits changed for the store properties its
 * state reads.
 */
#include "DetailToolbarModel.h"

#include "CommandKeys.h"
#include "MailStore.h"
#include "MoveMenu.h"
#include "Reminder.h"
#include "SnoozeMenu.h"

namespace {

// The remind menu's waits.
constexpr double hour = 3600;
// 24 hours: 24 × 3600 = 86400 seconds.
constexpr double day = 86400;
// 7 days: 7 × 86400 = 604800 seconds.
constexpr double week = 604800;

// Builds one clickable row. `enabled` defaults to true; Summarize passes focused() so that it is
// disabled when no message is focused.
DropItem actionRow(const QString &title, const std::optional<DropItem::Glyph> &glyph, std::function<void()> action,
                   bool enabled = true)
{
    DropItem row{DropItem::Kind::action, title};
    row.glyph = glyph;
    row.action = std::move(action);
    row.enabled = enabled;
    return row;
}

// Builds a row that opens `children`; the icon name becomes its glyph.
DropItem submenu(const QString &title, const QString &icon, QList<DropItem> children, bool enabled = true)
{
    DropItem row{DropItem::Kind::submenu, title};
    row.glyph = DropItem::Glyph::icon(icon);
    row.children = std::move(children);
    row.enabled = enabled;
    return row;
}

} // namespace

DetailToolbarModel::DetailToolbarModel(MailStore &store, Reminder &reminder, QObject *parent)
    : QObject(parent), m_store(store), m_reminder(reminder), m_labelPrompt(store), m_snoozePicker(store)
{
    // Only these properties change what the toolbar shows; every other property is ignored, so QML
    // does not re-read for nothing.
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        switch (property) {
        case P::focusedID: case P::selectedIDs: case P::messages: case P::folders: case P::settings:
        case P::showSummaryFor: case P::wideReaderOpen: case P::rail: case P::windowWidth: case P::labels:
            emit changed();
            break;
        default:
            break;
        }
    });
}

const MessageSummary *DetailToolbarModel::focus() const { return m_store.focused(); }

bool DetailToolbarModel::focused() const { return focus() != nullptr; }

// Selected messages count as a target even when nothing is focused, so the buttons that act on
// targets stay live for a multi-selection.
bool DetailToolbarModel::hasTarget() const { return focus() || !m_store.selectedIDs().isEmpty(); }

bool DetailToolbarModel::wide() const { return m_store.windowColumns().isWide(); }

bool DetailToolbarModel::draft() const
{
    const MessageSummary *message = focus();
    return message && m_store.drafter().isDraft(*message);
}

bool DetailToolbarModel::summaryOpen() const { return m_store.windowState().showSummaryFor().has_value(); }

bool DetailToolbarModel::inSpam() const
{
    const MessageSummary *message = focus();
    return message && m_store.role(*message) == FolderRole::spam;
}

bool DetailToolbarModel::unread() const
{
    const MessageSummary *message = focus();
    return message && !message->seen;
}

QString DetailToolbarModel::spamHelp() const { return inSpam() ? u"Not Spam"_qs : CommandKeys::text(u"Move to Spam (⇧⌘J)"_qs); }

QString DetailToolbarModel::readIcon() const { return unread() ? u"mail-open-01"_qs : u"mail-01"_qs; }

QString DetailToolbarModel::readHelp() const
{
    return CommandKeys::text(unread() ? u"Mark as Read (⇧⌘U)"_qs : u"Mark as Unread (⇧⌘U)"_qs);
}

void DetailToolbarModel::archive() { m_store.move(std::nullopt, FolderRole::archive, u"Archived"_qs); }

void DetailToolbarModel::toggleSpam()
{
    if (inSpam())
        m_store.move(std::nullopt, FolderRole::inbox, u"Moved to Inbox"_qs);
    else
        m_store.move(std::nullopt, FolderRole::spam, u"Moved to Spam"_qs);
}

void DetailToolbarModel::trash() { m_store.trash(std::nullopt); }

void DetailToolbarModel::toggleRead()
{
    // The action targets, expanded by mailLists(), are looked up in the store; an id that is not
    // found counts as neither read nor unread.
    const QList<QString> targets = m_store.mailLists().expand(m_store.navigation().actionTargets());
    bool anyUnread = false;
    for (const QString &id : targets) {
        const auto found = m_store.messages().constFind(id);
        if (found != m_store.messages().cend() && !found->seen)
            anyUnread = true;
    }
    // If any target is unread, all become read; otherwise all become unread. Example: one of three
    // unread makes all three read, and all three read makes all three unread.
    m_store.setSeen(targets, anyUnread, true);
}

void DetailToolbarModel::toggleSummary()
{
    // This is a toggle. An open summary closes, whatever message it is for; otherwise the summary
    // opens for the focused message, or stays closed when none is focused.
    if (m_store.windowState().showSummaryFor()) {
        m_store.windowState().setShowSummaryFor(std::nullopt);
        return;
    }
    const MessageSummary *message = focus();
    m_store.windowState().setShowSummaryFor(message ? std::optional<QString>(message->id) : std::nullopt);
}

void DetailToolbarModel::editDraft()
{
    if (const MessageSummary *message = focus())
        m_store.drafter().editDraft(message->id);
}

void DetailToolbarModel::back() { m_store.windowState().setWideReaderOpen(false); }

void DetailToolbarModel::hideReader() { m_store.windowColumns().toggleReader(); }

QList<DropItem> DetailToolbarModel::moveItems() const
{
    return MoveMenu::items(m_store.navigation().actionTargets(), m_store);
}

QList<DropItem> DetailToolbarModel::labelItems()
{
    const MessageSummary *message = focus();
    QList<DropItem> rows;
    for (const MailLabel &label : m_store.labels()) {
        // colorHex holds red, green and blue in its low three bytes: 0x112233 gives 17, 34, 51.
        const QColor swatch(int((label.colorHex >> 16) & 0xFF), int((label.colorHex >> 8) & 0xFF),
                            int(label.colorHex & 0xFF));
        // The action captures a pointer to the store and the label id, not the row, and passes
        // std::nullopt for the messages, as archive() and trash() do.
        DropItem row = actionRow(label.name, DropItem::Glyph::colour(swatch), [store = &m_store, id = label.id] {
            store->organiser().toggleLabel(id, std::nullopt);
        });
        row.checked = message && message->labelIDs.contains(label.id);
        rows.append(std::move(row));
    }
    rows.append(DropItem::divider());
    rows.append(actionRow(u"New Label…"_qs, DropItem::Glyph::icon(u"plus-sign"_qs),
                          [this] { m_labelPrompt.ask(m_store.navigation().actionTargets()); }));
    return rows;
}

QList<DropItem> DetailToolbarModel::snoozeItems()
{
    QList<DropItem> rows = SnoozeMenu::items(m_store.navigation().actionTargets(), m_store);
    rows.append(DropItem::divider());
    rows.append(actionRow(u"Choose a Time…"_qs, DropItem::Glyph::icon(u"calendar-03"_qs),
                          [this] { m_snoozePicker.ask(); }));
    return rows;
}

QList<DropItem> DetailToolbarModel::remindItems() const
{
    // A copy of the focused message is taken when the menu is built, so a row chosen later still
    // reminds of that message even if focus has moved.
    const std::optional<MessageSummary> message = focus() ? std::optional<MessageSummary>(*focus()) : std::nullopt;
    Reminder *reminder = &m_reminder;
    auto remind = [reminder, message](std::optional<double> after) {
        return [reminder, message, after] { reminder->add(message, after); };
    };
    // The hour, day and week rows pass a wait in seconds; This Evening passes no wait.
    return {actionRow(u"In 1 Hour"_qs, std::nullopt, remind(hour)),
            actionRow(u"This Evening"_qs, std::nullopt, remind(std::nullopt)),
            actionRow(u"Tomorrow"_qs, std::nullopt, remind(day)),
            actionRow(u"Next Week"_qs, std::nullopt, remind(week)),
            DropItem::divider(),
            actionRow(u"Add to Reminders App…"_qs, DropItem::Glyph::symbol(u"checklist"_qs),
                      [reminder, message] { reminder->addToReminders(message); })};
}

QList<DropItem> DetailToolbarModel::moreItems()
{
    const bool spam = inSpam();
    const bool unseen = unread();
    return {actionRow(spam ? u"Not Spam"_qs : u"Move to Spam"_qs, DropItem::Glyph::icon(u"spam"_qs),
                      [this] { toggleSpam(); }),
            actionRow(unseen ? u"Mark as Read"_qs : u"Mark as Unread"_qs,
                      DropItem::Glyph::icon(unseen ? u"mail-open-01"_qs : u"mail-01"_qs),
                      [this] { toggleRead(); }),
            actionRow(u"Summarize"_qs, DropItem::Glyph::icon(u"ai-scan-text"_qs),
                      [this] { toggleSummary(); }, focused()),
            DropItem::divider(),
            submenu(u"Move To"_qs, u"folder-transfer"_qs, moveItems()),
            submenu(u"Label"_qs, u"tag-01"_qs, labelItems()),
            submenu(u"Snooze"_qs, u"alarm-clock"_qs, snoozeItems()),
            submenu(u"Remind Me"_qs, u"notification-01"_qs, remindItems(), focused())};
}

QVariantList DetailToolbarModel::rows(const QString &menu)
{
    QList<DropItem> items;
    // An unknown name builds no rows, yet operator[] still makes an empty entry for it in m_menus.
    if (menu == u"move")
        items = moveItems();
    else if (menu == u"label")
        items = labelItems();
    else if (menu == u"snooze")
        items = snoozeItems();
    else if (menu == u"remind")
        items = remindItems();
    else if (menu == u"more")
        items = moreItems();
    return m_menus[menu].script(std::move(items));
}

bool DetailToolbarModel::choose(const QString &menu, const QList<int> &path)
{
    // constFind never inserts, so a menu that rows() has not built yet returns false.
    const auto found = m_menus.constFind(menu);
    return found != m_menus.cend() && found->choose(path);
}
