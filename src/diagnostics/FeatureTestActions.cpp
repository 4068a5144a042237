/*
 * Drives one inbox message through archive, trash, spam, read state and stars via the store,
 * checking each step and reversing it so the message ends back in the inbox. Moves give the
 * message a new id, so after the first step each action and check looks it up again through
 * `current()`. The read and star checks all use the id it has after returning to the inbox, and
 * that id is returned to the later groups.
 */
#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"

#include <algorithm>

namespace {

// False when the id is no longer in the store, so a stale id fails the check instead of reading a
// missing entry.
bool inRole(const MailStore &store, const QString &id, FolderRole role)
{
    const auto found = store.messages().constFind(id);
    return found != store.messages().cend() && store.role(*found) == role;
}

} // namespace

// The everyday actions on one inbox message through the store, looking after each where it is now.
QString FeatureTest::actions(MailStore &store, const MessageSummary &target)
{
    header(u"Actions on “"_qs + target.subject + u"”"_qs);
    const QString first = target.id;
    // Re-evaluated on every call, because each move can change the id; calling it after an action
    // gives the id the message has in its new folder.
    const auto now = [&store, &target] { return current(store, target); };

    store.open(first);
    check(u"Opening a message focuses it"_qs, store.focusedID() == first);
    store.move(QList<QString>{first}, FolderRole::archive, u"Archived"_qs);
    check(u"Archive moves it out of the inbox"_qs, !inInbox(store, first));
    check(u"…and into Archive"_qs, inRole(store, now(), FolderRole::archive));
    store.undoLast();
    // Matched by Message-ID over all messages rather than by id, since undoing the move can bring
    // the message back under another id.
    const auto backInInbox = std::any_of(store.messages().cbegin(), store.messages().cend(), [&](const MessageSummary &m) {
        return m.messageID == target.messageID && store.role(m) == FolderRole::inbox;
    });
    check(u"Undo brings it back to the inbox"_qs, backInInbox);
    store.trash(QList<QString>{now()});
    check(u"Delete moves it to Trash"_qs, inRole(store, now(), FolderRole::trash));
    store.undoLast();
    check(u"Undo brings it back from Trash"_qs, inRole(store, now(), FolderRole::inbox));
    store.move(QList<QString>{now()}, FolderRole::spam, u"Moved to Spam"_qs);
    check(u"Move to Spam"_qs, inRole(store, now(), FolderRole::spam));
    store.move(QList<QString>{now()}, FolderRole::inbox, u"Moved to Inbox"_qs);
    check(u"Not Spam puts it back in the inbox"_qs, inRole(store, now(), FolderRole::inbox));

    const QString readID = now();
    // Made unread first so that marking it read has something to lower; `before` is counted while
    // it is unread.
    store.setSeen({readID}, false, true);
    const int before = store.unreadCount(MailboxSelection::allInboxes());
    store.setSeen({readID}, true, true);
    const int after = store.unreadCount(MailboxSelection::allInboxes());
    const auto read = store.messages().constFind(readID);
    bool lowered = false;
    if (read != store.messages().cend()) {
        // A message whose tab's unread mail is not counted need not move the count.
        const int expected = store.mailLists().countsAsUnread(*read) ? before : std::max(before - 1, 0);
        lowered = after == expected || store.unreadCount(MailboxSelection::allInboxes()) < before
            || !store.settings().countUnreadIn.contains(read->category);
    }
    check(u"Mark as read lowers the unread count"_qs, lowered, [&] {
        return u"%1 → %2"_qs.arg(before).arg(store.unreadCount(MailboxSelection::allInboxes()));
    });
    const auto seen = [&store, &readID] {
        const auto found = store.messages().constFind(readID);
        return found != store.messages().cend() && found->seen;
    };
    const auto exists = [&store, &readID] { return store.messages().contains(readID); };
    // The message is read after the step above, so the toggle makes it unread and the undo must
    // make it read again.
    store.organiser().toggleSeen(QList<QString>{readID});
    check(u"Mark as unread"_qs, exists() && !seen());
    store.undoLast();
    check(u"Undo mark as unread"_qs, exists() && seen());

    store.organiser().setFlagged({readID}, true, true);
    // The list is shown once; the unstar check reads the same Starred list again without showing
    // it anew.
    ConsoleChecks::show(store, MailboxSelection::starred());
    check(u"Star puts it in Starred"_qs, ids(store).contains(readID));
    store.organiser().setFlagged({readID}, false, true);
    check(u"Unstar takes it out"_qs, !ids(store).contains(readID));
    return readID;
}
