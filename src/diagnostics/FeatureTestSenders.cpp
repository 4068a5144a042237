/*
 * Checks sender-level actions on the target message's sender: VIP standing, blocking the single
 * address, and blocking its whole domain. Each action is reversed right after its check. The
 * address comes from the store's current copy of the target, and its lowered form is used for the
 * VIP lookup and for unblocking.
 */
#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"
#include "UnicodeText.h"

// VIP standing and blocking of the target's sender, address and domain, each taken back again.
void FeatureTest::senders(MailStore &store, const MessageSummary &target, const QString &readID)
{
    // Reads the address from the copy found through current(), not from the summary that was
    // passed in.
    const QString address = store.messages().value(current(store, target)).from.email;
    const QString lowered = UnicodeText::qtLowered(address);
    const bool wasVIP = store.vips().contains(lowered);

    // The VIP is toggled only when the sender wasn't one already, and the second toggle runs under
    // the same condition, so an existing VIP is left as it was.
    if (!wasVIP)
        store.organiser().toggleVIP(address);
    ConsoleChecks::show(store, MailboxSelection::vips());
    check(u"VIP sender's mail shows in VIPs"_qs, ids(store).contains(readID));
    if (!wasVIP)
        store.organiser().toggleVIP(address);
    check(u"Removing the VIP"_qs, store.vips().contains(lowered) == wasVIP);

    store.organiser().blockSender(address, false);
    check(u"Block sender hides their mail from the inbox"_qs, !inInbox(store, target.id));
    const auto now = store.messages().constFind(current(store, target));
    check(u"…and moves it to Spam"_qs, now != store.messages().cend() && store.role(*now) == FolderRole::spam);
    store.organiser().unblock(lowered);
    check(u"Unblock brings it back to the inbox"_qs, inInbox(store, target.id));

    const QStringList pieces = lowered.split(u'@', Qt::SkipEmptyParts);
    const QString domain = u"@"_qs + (pieces.isEmpty() ? QString() : pieces.last());
    // Passing true blocks the whole domain, and the check expects unblock to take the "@domain"
    // form built above.
    store.organiser().blockSender(address, true);
    check(u"Blocking a whole domain hides its mail"_qs,
        !inInbox(store, target.id) && store.organiser().isBlocked(address));
    store.organiser().unblock(domain);
    check(u"Unblocking the domain brings it back"_qs,
        inInbox(store, target.id) && !store.organiser().isBlocked(address));
}
