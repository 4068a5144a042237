/*
 * Drives MailStore's organiser through labels, VIPs, blocking and workspaces, checking the visible
 * list after each step and then undoing it. Several steps depend on what the store already holds.
 * The label and VIP parts need inbox mail, and blocking needs a row from a sender who is not one
 * of the user's own addresses. The workspace part stops unless there are at least two sidebar
 * accounts. show() selects a mailbox, and smart inbox is switched off before inbox rows are read
 * and set on again after the blocking and workspace parts.
 */
#include "DeepTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"
#include "UnicodeText.h"

#include <algorithm>

namespace {

// Invented addresses around one reserved test domain: one to block it with, another there, one at a
// longer domain ending in the same letters, and one whose local part spells the domain.
const QString blockedDomain = u"deep-block.example"_qs;
const QString givenAtDomain = u"first@deep-block.example"_qs;
const QString otherAtDomain = u"second@deep-block.example"_qs;
const QString lookAlike = u"someone@notdeep-block.example"_qs;
const QString localPartOnly = u"deep-block.example@webmail.example"_qs;

// Lower-cases each row's sender and compares it with an argument the caller has already
// lower-cased; only the rows currently listed are searched.
bool anyRowFrom(const MailStore &store, const QString &lowered)
{
    const QList<ListItem> &rows = store.listItems();
    return std::any_of(rows.cbegin(), rows.cend(), [&lowered](const ListItem &row) {
        return UnicodeText::qtLowered(row.message.from.email) == lowered;
    });
}

void setSmartInbox(MailStore &store, bool on)
{
    store.changeSettings([on](AppSettings &settings) { settings.smartInbox = on; });
}

} // namespace

// Labels, VIPs, blocking and workspaces through the store's ordinary actions, each taken back.
void DeepTest::organising(MailStore &store)
{
    header(u"\nLabels, VIPs, blocking, workspaces"_qs);

    const MailLabel first = store.organiser().createLabel(u"Deep Test Label"_qs);
    // The same name in other letters must return the label that already exists, not make a second
    // one.
    const MailLabel second = store.organiser().createLabel(u"deep test label"_qs);
    const auto named = std::count_if(store.labels().cbegin(), store.labels().cend(), [](const MailLabel &label) {
        return UnicodeText::qtLowered(label.name) == u"deep test label";
    });
    check(u"A label with the same name in other letters isn't made twice"_qs, first.id == second.id && named == 1);

    show(store, MailboxSelection::allInboxes());
    store.setCategory(InboxCategory::primary);
    std::optional<QString> labelled;
    // Runs only when the primary inbox has a row; the label is taken back off that message before
    // the label itself is deleted.
    if (!store.listItems().isEmpty()) {
        labelled = store.listItems().first().message.id;
        store.organiser().setLabel(first.id, true, {*labelled});
        show(store, MailboxSelection::label(first.id));
        check(u"A labelled message shows under its label"_qs, store.listItems().cend() != std::find_if(
            store.listItems().cbegin(), store.listItems().cend(),
            [&labelled](const ListItem &row) { return row.message.id == *labelled; }));
        store.organiser().setLabel(first.id, false, {*labelled});
    }
    // The label is deleted by replacing the whole label list with one that lacks it.
    QList<MailLabel> labels = store.labels();
    labels.removeIf([&first](const MailLabel &label) { return label.id == first.id; });
    store.setLabels(std::move(labels));

    std::optional<QString> vip;
    // Takes the first inbox message whose sender is not yet a VIP, so the first toggle adds rather
    // than removes.
    for (const MessageSummary &message : store.messages()) {
        if (store.role(message) == FolderRole::inbox
            && !store.vips().contains(UnicodeText::qtLowered(message.from.email))) {
            vip = message.from.email;
            break;
        }
    }
    if (vip) {
        const QString lowered = UnicodeText::qtLowered(*vip);
        // Added in upper case and removed below in the original case, so both toggles must ignore
        // capitals.
        store.organiser().toggleVIP(vip->toUpper());
        check(u"Adding a VIP ignores capitals"_qs, store.vips().contains(lowered));
        show(store, MailboxSelection::vips());
        check(u"Their mail shows under VIPs"_qs, anyRowFrom(store, lowered));
        store.organiser().toggleVIP(*vip);
        check(u"…and taking them off works"_qs, !store.vips().contains(lowered));
    }

    show(store, MailboxSelection::allInboxes());
    setSmartInbox(store, false);
    std::optional<QString> sender;
    // Takes the first listed row whose sender is not one of the user's own addresses.
    for (const ListItem &row : store.listItems()) {
        if (!store.accountDirectory().isMine(row.message.from)) {
            sender = row.message.from.email;
            break;
        }
    }
    if (sender) {
        const QString lowered = UnicodeText::qtLowered(*sender);
        // The second argument is false here and true at the domain step below.
        store.organiser().blockSender(*sender, false);
        check(u"Blocking a sender moves their inbox mail to Spam"_qs, !anyRowFrom(store, lowered));
        check(u"They count as blocked"_qs,
            store.organiser().isBlocked(*sender) && store.organiser().isBlocked(sender->toUpper()));
        // Unblocks by the lower-cased address, then reselects the inboxes and turns smart inbox
        // off again before looking for the mail.
        store.organiser().unblock(lowered);
        show(store, MailboxSelection::allInboxes());
        setSmartInbox(store, false);
        check(u"Unblocking brings their mail back"_qs, anyRowFrom(store, lowered));
    }

    // One address blocks its whole domain; the block is undone below by "@" plus the domain.
    store.organiser().blockSender(givenAtDomain, true);
    check(u"Blocking a domain blocks everyone there"_qs, store.organiser().isBlocked(otherAtDomain));
    check(u"…but not a look-alike domain"_qs,
        !store.organiser().isBlocked(lookAlike) && !store.organiser().isBlocked(localPartOnly));
    store.organiser().unblock(u"@"_qs + blockedDomain);
    setSmartInbox(store, true);

    QList<QString> accountIDs;
    for (const Account &account : store.sidebarAccounts())
        accountIDs.append(account.id);
    // A second account is needed so the workspace check can find mail that ought to be left out.
    if (accountIDs.size() < 2)
        return;
    Workspace workspace;
    workspace.name = u"Deep"_qs;
    workspace.tint = WorkspaceTint::blue;
    workspace.accountIDs = {accountIDs.first()};
    QList<Workspace> workspaces = store.workspaces();
    workspaces.append(workspace);
    store.setWorkspaces(std::move(workspaces));
    store.setWorkspaceID(workspace.id);
    // The focused account is cleared so the list covers the workspace's accounts rather than one
    // chosen account.
    store.listScope().setFocusedAccountID(std::nullopt);
    ConsoleChecks::show(store, MailboxSelection::allInboxes());
    setSmartInbox(store, false);
    const QList<ListItem> &rows = store.listItems();
    // An empty list fails, so the first account must have inbox mail for this to pass.
    check(u"A workspace shows only its accounts' mail"_qs,
          !rows.isEmpty() && std::all_of(rows.cbegin(), rows.cend(), [&accountIDs](const ListItem &row) {
              return row.message.accountID == accountIDs.first();
          }));
    // No account is given, so the store picks the sending account itself.
    const Account *from = store.drafter().sendingAccount(std::nullopt);
    check(u"New mail in a workspace goes from its account"_qs, from && from->id == accountIDs.first());

    // Drops the workspace by id and clears the current workspace, leaving the earlier list.
    QList<Workspace> kept = store.workspaces();
    kept.removeIf([&workspace](const Workspace &each) { return each.id == workspace.id; });
    store.setWorkspaces(std::move(kept));
    store.setWorkspaceID(std::nullopt);
    setSmartInbox(store, true);
}
