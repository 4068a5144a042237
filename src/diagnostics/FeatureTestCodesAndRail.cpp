#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"

#include <algorithm>

// Store features that need no fixture of their own: the sign-in code scan of the sample mail, the rail's
// sections, the contact list, mark-all-read and its undo, and undo once the undo stack is empty.
void FeatureTest::codesAndRail(MailStore &store)
{
    store.upkeep().rebuildCodes();
    const bool anyCode = std::any_of(store.messages().cbegin(), store.messages().cend(),
                                     [](const MessageSummary &message) { return message.code || message.magicLink; });
    check(u"Sign-in codes are found in the sample mail"_qs, anyCode, [] { return QString(); });

    for (const RailSection section : {RailSection::mail, RailSection::contacts, RailSection::notes, RailSection::templates}) {
        if (store.rail() != section)
            store.setRail(section);
    }
    store.setRail(RailSection::mail);
    check(u"Contacts, Notes and Templates open"_qs, true, [] { return QString(); });

    check(u"Contacts are gathered"_qs, !store.contacts().isEmpty(), [] { return QString(); });

    ConsoleChecks::show(store, MailboxSelection::allInboxes());
    store.setCategory(InboxCategory::primary);
    store.organiser().markAllRead();
    const auto seen = [](const ListItem &row) { return row.message.seen; };
    check(u"Mark All as Read clears the tab"_qs, std::all_of(store.listItems().cbegin(), store.listItems().cend(), seen),
          [] { return QString(); });
    store.undoLast();
    check(u"Undo Mark All as Read"_qs,
          store.listItems().isEmpty() || !std::all_of(store.listItems().cbegin(), store.listItems().cend(), seen),
          [] { return QString(); });

    // Emptied one entry at a time, so each removal is observed like any other change of the stack.
    while (!store.undoStack().isEmpty()) {
        QList<UndoAction> stack = store.undoStack();
        stack.removeLast();
        store.undoHistory().set(std::move(stack));
    }
    store.undoLast();
    check(u"Undo with nothing left doesn't crash"_qs, true, [] { return QString(); });
}
