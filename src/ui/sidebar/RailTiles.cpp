/*
 * Assembles the collapsed sidebar's tile rows in one pass over the store. A local Builder collects
 * the rows in order. `tile` and `push` give each mailbox tile the shared rail look: small badge,
 * 36-point height, a tooltip that adds the count, and a selected state from SidebarRows. `append`
 * takes prebuilt rows as they are. `build` fills the groups one after another and adds a divider
 * before a later group only when that group can have rows. The divider, add-account and tool
 * helpers are public so other rails build the same shapes.
 */
#include "RailTiles.h"

#include "AccountNames.h"
#include "MailStore.h"
#include "Palette.h"
#include "SidebarRows.h"
#include "SidebarText.h"
#include "SmartBoxInfo.h"

namespace {

using Row = SidebarRowData;

class Builder {
public:
    explicit Builder(const MailStore &store) : m_store(store) {}

    // Makes a mailbox tile keyed "rail:" plus `key`. A count of nullopt gives no badge, and
    // `strong` paints the badge in the emphasised blue.
    void tile(const QString &key, const QString &title, const QString &icon, const MailboxSelection &selection,
              std::optional<std::int64_t> count = std::nullopt, bool strong = false)
    {
        Row row;
        row.kind = Row::Kind::mailbox;
        row.key = u"rail:"_qs + key;
        row.title = title;
        row.icon = icon;
        row.selection = selection;
        row.count = count;
        if (strong)
            row.countColor = RailTiles::strongBadge;
        push(std::move(row));
    }
    void divider(const QString &key) { m_rows.append(RailTiles::divider(u"rail:divider:"_qs + key)); }
    void push(Row row)
    {
        row.smallBadge = true;
        row.height = 36;
        // The count joins the tooltip only when it is 1 or more. A count of 3 on Drafts gives
        // "Drafts — 3", while 0 or no count leaves just the title.
        row.tooltip = row.count && *row.count >= 1 ? row.title + u" — "_qs + QString::number(*row.count) : row.title;
        // Set last, after key, selection and count are filled, so the selected check sees the
        // finished row.
        row.selected = SidebarRows::selected(m_store, row);
        m_rows.append(std::move(row));
    }
    // Adds a row untouched, so a prebuilt row keeps its own height, tooltip and selected state.
    void append(Row row) { m_rows.append(std::move(row)); }

    // Moves the collected rows out; the builder is done after this.
    QList<Row> take() { return std::move(m_rows); }

private:
    const MailStore &m_store;
    QList<Row> m_rows;
};

} // namespace

QList<SidebarRowData> RailTiles::build(const MailStore &store)
{
    Builder rail(store);
    // One helper reads every badge count, so each is the store's unread count for that selection
    // as a 64-bit value.
    const auto unread = [&](const MailboxSelection &selection) { return std::int64_t(store.unreadCount(selection)); };

    rail.tile(u"allInboxes"_qs, u"All Inboxes"_qs, u"archive-02"_qs, MailboxSelection::allInboxes(),
              unread(MailboxSelection::allInboxes()), true);
    rail.tile(u"needsReply"_qs, u"Needs Reply"_qs, u"mail-reply-01"_qs, MailboxSelection::needsReply(),
              unread(MailboxSelection::needsReply()), true);
    // Starred and VIPs take no count, so they never show a badge.
    rail.tile(u"starred"_qs, u"Starred"_qs, u"star"_qs, MailboxSelection::starred());
    rail.tile(u"vips"_qs, u"VIPs"_qs, u"crown"_qs, MailboxSelection::vips());
    // Snoozed appears only while it holds at least one unread message, and that number is its
    // badge.
    if (const std::int64_t snoozed = unread(MailboxSelection::snoozed()); snoozed >= 1)
        rail.tile(u"snoozed"_qs, u"Snoozed"_qs, u"alarm-clock"_qs, MailboxSelection::snoozed(), snoozed);
    // The scheduled tile counts scheduled outgoing messages, not unread ones, and its title comes
    // from the store.
    if (const QList<OutgoingMessage> scheduled = store.mailboxTitles().scheduledMessages(); !scheduled.isEmpty())
        rail.tile(u"scheduled"_qs, store.mailboxTitles().scheduledTitle(), u"time-schedule"_qs,
                  MailboxSelection::scheduled(), scheduled.size());
    rail.divider(u"accounts"_qs);

    // Account tiles also go through `push`, so they get the same tooltip and selected rules. Their
    // title joins shortName's result and the trimmed address with " · ".
    for (const Account &account : store.sidebarAccounts()) {
        Row row;
        row.kind = Row::Kind::mailbox;
        row.key = u"rail:account:"_qs + account.id;
        row.icon = u"mail-01"_qs;
        row.title = shortName(account, store.accounts()) + u" · "_qs + account.email.trimmed();
        row.selection = MailboxSelection::accountInbox(account.id);
        row.count = unread(*row.selection);
        row.countColor = RailTiles::strongBadge;
        row.accountID = account.id;
        row.tint = SidebarText::accountTint(account.colorIndex);
        row.provider = rawValue(account.provider);
        row.avatarSize = 26;
        rail.push(std::move(row));
    }
    // The add-account button goes in as built, keeping its 32-point height and no selected state.
    rail.append(addAccount(u"rail:addAccount"_qs));
    rail.divider(u"folders"_qs);

    rail.tile(u"allSent"_qs, u"Sent"_qs, u"sent"_qs, MailboxSelection::allSent());
    // Drafts and Spam badge their unread counts in the default colour; Sent, Archive and Trash
    // never show a count.
    rail.tile(u"allDrafts"_qs, u"Drafts"_qs, u"mail-edit-01"_qs, MailboxSelection::allDrafts(),
              unread(MailboxSelection::allDrafts()));
    rail.tile(u"allArchive"_qs, u"Archive"_qs, u"archive-03"_qs, MailboxSelection::allArchive());
    rail.tile(u"allSpam"_qs, u"Spam"_qs, u"spam"_qs, MailboxSelection::allSpam(), unread(MailboxSelection::allSpam()));
    rail.tile(u"allTrash"_qs, u"Trash"_qs, u"delete-02"_qs, MailboxSelection::allTrash());

    const QList<SmartBox> boxes = store.mailLists().visibleSmartBoxes();
    // The divider is skipped when no smart box is visible, so an empty group leaves no second
    // line.
    if (!boxes.isEmpty())
        rail.divider(u"boxes"_qs);
    for (SmartBox box : boxes) {
        Row row;
        row.kind = Row::Kind::mailbox;
        row.key = u"rail:box:"_qs + rawValue(box);
        row.icon = icon(box);
        row.iconColor = colorFromHex(color(box));
        row.title = title(box);
        row.selection = MailboxSelection::box(box);
        rail.push(std::move(row));
    }

    // Labels and smart folders share one divider, added when either list has entries.
    if (!store.labels().isEmpty() || !store.smartFolders().isEmpty())
        rail.divider(u"labels"_qs);
    for (const MailLabel &label : store.labels()) {
        Row row;
        row.kind = Row::Kind::mailbox;
        row.key = u"rail:label:"_qs + label.id;
        row.icon = u"tag-01"_qs;
        // Only the low 24 bits of the stored colour are used; any higher byte is dropped.
        row.iconColor = colorFromHex(label.colorHex & 0xFFFFFF);
        row.title = label.name;
        row.selection = MailboxSelection::label(label.id);
        rail.push(std::move(row));
    }
    for (const SmartFolder &folder : store.smartFolders())
        rail.tile(u"smart:"_qs + folder.id, folder.name, u"folder-search"_qs, MailboxSelection::smart(folder.id));

    const QList<RailSection> tools = SidebarText::shownTools(store.settings());
    if (!tools.isEmpty())
        rail.divider(u"tools"_qs);
    // Tool tiles come from `tool` and are appended unchanged, with their own selected state.
    for (RailSection section : tools)
        rail.append(tool(store, section, u"rail:tool:"_qs + rawValue(section)));
    return rail.take();
}

SidebarRowData RailTiles::divider(const QString &key)
{
    Row row;
    row.kind = Row::Kind::divider;
    row.key = key;
    // A 1-point line with 7 points of space above and below.
    row.height = 15;
    return row;
}

SidebarRowData RailTiles::addAccount(const QString &key)
{
    Row add;
    add.kind = Row::Kind::action;
    add.key = key;
    add.icon = u"plus-sign"_qs;
    add.title = u"Add Account"_qs;
    add.tooltip = add.title;
    // This row acts through its command and carries no selection, so opening it as a mailbox does
    // nothing.
    add.command = Row::Command::addAccount;
    add.height = 32;
    return add;
}

SidebarRowData RailTiles::tool(const MailStore &store, RailSection section, const QString &key)
{
    Row row;
    row.kind = Row::Kind::tool;
    row.key = key;
    row.tool = section;
    row.icon = SidebarText::toolIcon(section);
    row.title = SidebarText::toolTitle(section);
    row.tooltip = row.title;
    row.height = 36;
    // Lit by the same SidebarRows::selected check that the mailbox tiles use.
    row.selected = SidebarRows::selected(store, row);
    return row;
}
