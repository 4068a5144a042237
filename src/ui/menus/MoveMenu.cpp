/*
 * Builds the Move menu rows from the store's accounts and folders. Each folder row captures the
 * ids and its folder and calls the store's `move` when chosen. Folders of accounts that own one of
 * the messages come first under a header per account. Other accounts, demo accounts excepted, go
 * into submenus gathered under "Another Account".
 */
#include "MoveMenu.h"

#include "MailStore.h"

#include <QSet>

namespace {

QList<DropItem> folders(const Account &account, const QList<QString> &ids, MailStore &store)
{
    QList<DropItem> rows;
    // An account the folder table does not know gets an empty list and so no rows.
    for (const Folder &folder : store.folders().value(account.id)) {
        // A user folder reads by its path; every role folder by the role's own name, whatever the server calls it.
        DropItem row{DropItem::Kind::action, folder.role == FolderRole::other ? folder.path : title(folder.role)};
        row.glyph = DropItem::Glyph::icon(icon(folder.role));
        // The folder is copied into the action but the store is captured by reference, so the rows
        // must run while the store lives.
        row.action = [&store, ids, folder] { store.move(ids, folder); };
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace

namespace MoveMenu {

QList<DropItem> items(const QList<QString> &ids, MailStore &store)
{
    // Ids the store does not know add no account. If none is known, every non-demo account lands
    // in "Another Account".
    QSet<QString> own;
    for (const QString &id : ids) {
        const auto found = store.messages().constFind(id);
        if (found != store.messages().cend())
            own.insert(found->accountID);
    }

    QList<DropItem> rows;
    QList<DropItem> others;
    for (const Account &account : store.accounts()) {
        if (own.contains(account.id)) {
            const QList<DropItem> list = folders(account, ids, store);
            // An account of the messages that has no folders gets no header either.
            if (!list.isEmpty()) {
                rows.append(DropItem::header(account.name));
                rows.append(list);
            }
        } else if (!account.isDemo) {
            DropItem submenu{DropItem::Kind::submenu, account.name};
            submenu.children = folders(account, ids, store);
            others.append(std::move(submenu));
        }
    }
    // The divider and the submenu are added only when at least one other account exists.
    if (!others.isEmpty()) {
        rows.append(DropItem::divider());
        DropItem another{DropItem::Kind::submenu, u"Another Account"_qs};
        another.glyph = DropItem::Glyph::icon(u"folder-transfer"_qs);
        another.children = std::move(others);
        rows.append(std::move(another));
    }
    return rows;
}

} // namespace MoveMenu
