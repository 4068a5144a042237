/*
 * Turns a drag's text payload into message ids and applies them to the row they were dropped on.
 * `decode` splits the items into ids. `apply` keeps the ids the store knows. It then picks the
 * action from the row's label first, and otherwise from the kind of the row's mailbox selection.
 */
#include "SidebarDrop.h"

#include "MailStore.h"

namespace SidebarDrop {

QList<QString> decode(const QStringList &items)
{
    QList<QString> ids;
    for (const QString &item : items) {
        // An item "a\n\nb" gives "a" and "b"; blank lines and a trailing line feed add nothing.
        for (const QString &piece : item.split(u'\n', Qt::SkipEmptyParts))
            ids.append(piece);
    }
    return ids;
}

qsizetype apply(MailStore &store, const SidebarRowData &row, const QStringList &items)
{
    QList<QString> ids = decode(items);
    // Ids no longer in the store are removed before any action, so a drag that is out of date
    // changes nothing and returns 0.
    ids.removeIf([&](const QString &id) { return !store.messages().contains(id); });
    if (ids.isEmpty())
        return 0;
    // A label on the row wins over any selection the row also carries.
    if (row.dropLabel) {
        // The count is of what was dropped; the label itself widens to whole conversations.
        store.organiser().setLabel(*row.dropLabel, true, ids);
        store.showToast(u"Labelled "_qs + QString::number(ids.size()), u"tag-01"_qs, std::nullopt, 2);
        return ids.size();
    }
    if (!row.selection)
        return 0;
    using Case = MailboxSelection::Case;
    const MailboxSelection &target = *row.selection;
    switch (target.kind()) {
    case Case::folder:
        // A folder that can no longer be found gets no move, yet the kept ids are still counted.
        if (const std::optional<Folder> folder = store.folder(target.accountID(), target.rawPath()))
            store.move(ids, *folder);
        break;
    case Case::accountInbox:
    case Case::allInboxes:
        store.move(ids, FolderRole::inbox, u"Moved to Inbox"_qs);
        break;
    case Case::starred:
        // Dropping on Starred flags the messages; nothing is moved.
        store.organiser().setFlagged(ids, true, true);
        break;
    case Case::allArchive:
        store.move(ids, FolderRole::archive, u"Archived"_qs);
        break;
    case Case::allSpam:
        store.move(ids, FolderRole::spam, u"Moved to Spam"_qs);
        break;
    case Case::allTrash:
        store.trash(ids);
        break;
    // Other kinds leave the messages alone but still return the kept count.
    default:
        break;
    }
    return ids.size();
}

} // namespace SidebarDrop
