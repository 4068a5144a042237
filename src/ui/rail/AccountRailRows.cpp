/*
 * Builds the account rail's rows from the store in one pass: All Inboxes, the tools the settings
 * show, a divider, the accounts, then the add-account tile. A row can be selected only while the
 * mail section is shown: All Inboxes when no account is focused, or else the focused account's
 * tile.
 */
#include "AccountRailRows.h"

#include "AccountNames.h"
#include "MailStore.h"
#include "RailTiles.h"
#include "SidebarText.h"

double AccountRailRows::tileSize(qsizetype accounts)
{
    // Fewer than 6 accounts get 40, 6 to 8 get 34, and 9 or more get 30. With 7 accounts, each
    // tile's row is 34 + 14 = 48 high.
    return accounts < 6 ? 40 : accounts < 9 ? 34 : 30;
}

QList<SidebarRowData> AccountRailRows::build(const MailStore &store)
{
    using Row = SidebarRowData;
    QList<Row> rows;
    const QList<Account> accounts = store.sidebarAccounts();
    const bool mail = store.rail() == RailSection::mail;
    const std::optional<QString> &focused = store.listScope().focusedAccountID();

    // Accounts left out of All Inboxes add nothing to its count.
    std::int64_t allUnread = 0;
    for (const Account &account : accounts) {
        if (account.inAllInboxes)
            allUnread += store.unreadCount(MailboxSelection::accountInbox(account.id));
    }
    Row inboxes;
    inboxes.kind = Row::Kind::mailbox;
    inboxes.key = u"app:allInboxes"_qs;
    inboxes.icon = u"archive-02"_qs;
    inboxes.title = u"All Inboxes"_qs;
    inboxes.count = allUnread;
    inboxes.countColor = RailTiles::strongBadge;
    inboxes.smallBadge = true;
    inboxes.height = 36;
    // With 3 unread the tooltip reads "All Inboxes — 3"; with none it is the title alone.
    inboxes.tooltip = allUnread >= 1 ? inboxes.title + u" — "_qs + QString::number(allUnread) : inboxes.title;
    inboxes.selected = mail && !focused;
    rows.append(inboxes);

    // Each tool's key is "app:tool:" followed by the section's raw value, so every tool gets its
    // own key.
    for (RailSection tool : SidebarText::shownTools(store.settings()))
        rows.append(RailTiles::tool(store, tool, u"app:tool:"_qs + rawValue(tool)));
    rows.append(RailTiles::divider(u"app:divider"_qs));

    const double size = tileSize(accounts.size());
    for (const Account &account : accounts) {
        const std::int64_t unread = store.unreadCount(MailboxSelection::accountInbox(account.id));
        Row row;
        row.kind = Row::Kind::mailbox;
        row.key = u"app:account:"_qs + account.id;
        row.accountID = account.id;
        row.title = account.name;
        row.icon = tileInitials(account, accounts);
        row.tooltip = account.name + u" · "_qs + account.email.trimmed();
        // Unlike the badge tooltip, this text states the unread count even when it is zero.
        row.subtitle = account.name + u", "_qs + title(account.provider) + u", "_qs + QString::number(unread) + u" unread"_qs;
        row.count = unread;
        row.smallBadge = true;
        row.tint = SidebarText::accountTint(account.colorIndex);
        row.provider = rawValue(account.provider);
        row.avatarSize = size;
        row.height = size + 14;
        row.selected = mail && focused == account.id;
        row.menu = Row::Menu::account;
        rows.append(row);
    }

    rows.append(RailTiles::addAccount(u"app:addAccount"_qs));
    return rows;
}
