/*
 * Turns the window's current mailbox selection into a title by reading the store through the
 * Source's callbacks and references. Nothing is cached, so each call sees the state of that
 * moment. listTitle switches on the selection's kind and falls back to a generic name when the
 * looked-up item is gone. Its Scheduled case uses scheduledTitle, which scans the same outgoing
 * list that scheduledMessages filters and sorts.
 */
#include "MailboxTitles.h"

#include "AccountNames.h"
#include "SmartBoxInfo.h"

#include <algorithm>

MailboxTitles::MailboxTitles(Source source) : m_source(std::move(source)) {}

QString MailboxTitles::listTitle() const
{
    if (m_source.searchActive())
        return u"Search"_qs;
    const MailboxSelection &selection = m_source.selection();
    using Case = MailboxSelection::Case;
    switch (selection.kind()) {
    case Case::label: {
        const MailLabel *found = m_source.label(selection.id());
        return found ? found->name : u"Label"_qs;
    }
    case Case::smart:
        // A linear scan where the first folder with a matching id gives the name, so duplicate ids
        // resolve to the earliest folder.
        for (const SmartFolder &each : m_source.smartFolders) {
            if (each.id == selection.id())
                return each.name;
        }
        return u"Smart Folder"_qs;
    case Case::box:
        return title(*selection.smartBox());
    case Case::folder: {
        const std::optional<Folder> found = m_source.folder(selection.accountID(), selection.rawPath());
        if (!found)
            return selection.rawPath();
        if (found->role != FolderRole::inbox)
            return found->name();
        // This uses the same fallback as the accountInbox case below, so an inbox folder and its
        // account's inbox read alike.
        const Account *owner = m_source.account(selection.accountID());
        return owner ? owner->name : u"Inbox"_qs;
    }
    case Case::accountInbox: {
        const Account *owner = m_source.account(selection.accountID());
        return owner ? owner->name : u"Inbox"_qs;
    }
    case Case::allInboxes:
        if (const Account *focusedOne = m_source.focusedAccount())
            return shortName(*focusedOne, m_source.accounts());
        if (m_source.workspaceID) {
            for (const Workspace &each : m_source.workspaces) {
                if (each.id == *m_source.workspaceID)
                    return each.name;
            }
        }
        return u"All Inboxes"_qs;
    case Case::vips:
        return u"VIPs"_qs;
    case Case::starred:
        return u"Starred"_qs;
    case Case::needsReply:
        return u"Needs Reply"_qs;
    case Case::snoozed:
        return u"Snoozed"_qs;
    case Case::scheduled:
        return scheduledTitle();
    case Case::allSent:
        return u"Sent"_qs;
    case Case::allDrafts:
        return u"Drafts"_qs;
    case Case::allArchive:
        return u"Archive"_qs;
    case Case::allSpam:
        return u"Spam"_qs;
    case Case::allTrash:
        return u"Trash"_qs;
    }
    // Reached only if kind() returns a value outside the cases above; the title is then empty.
    return QString();
}

QList<OutgoingMessage> MailboxTitles::scheduledMessages() const
{
    // With now = 1000 and undoSendSeconds = 5 the cutoff is 1006. An unflagged message due at 1006
    // stays out and one due at 1006.5 is listed. The extra second keeps mail still inside the
    // undo-send window out of the list.
    const double cutoff = m_source.now() + double(m_source.settings.undoSendSeconds) + 1;
    QList<OutgoingMessage> listed;
    for (const OutgoingMessage &message : m_source.outgoing()) {
        // An explicit isScheduled flag overrides the time test. A message with a delivery error is
        // listed whatever its flag or time.
        const bool scheduled = message.isScheduled ? *message.isScheduled : message.sendAt > cutoff;
        if (message.deliveryError || scheduled)
            listed.append(message);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const OutgoingMessage &a, const OutgoingMessage &b) { return a.sendAt < b.sendAt; });
    return listed;
}

QString MailboxTitles::scheduledTitle() const
{
    // Scans every outgoing message, not only the listed ones. Failed messages are always listed,
    // so the title agrees with the list.
    for (const OutgoingMessage &message : m_source.outgoing()) {
        if (message.deliveryError)
            return u"Outbox"_qs;
    }
    return u"Scheduled"_qs;
}
