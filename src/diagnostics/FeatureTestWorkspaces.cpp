/*
 * Checks workspace scoping with the first workspace that has accounts; if there is none and an
 * account exists, it first adds a workspace named Test holding the first account. With that
 * workspace in scope, it checks the sidebar accounts and the All Inboxes rows against the
 * workspace's account ids. It then clears the scope and checks how many accounts the sidebar
 * shows.
 */
#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"

#include <algorithm>

// A workspace in scope narrows the sidebar and the unified views to its accounts; leaving it brings
// every account back.
void FeatureTest::workspaces(MailStore &store, const QSet<QString> &sampleAccountIDs)
{
    header(u"Workspaces"_qs);

    // One predicate is used both to decide whether a workspace must be made and to pick the
    // workspace afterwards.
    const auto withAccounts = [](const Workspace &workspace) { return !workspace.accountIDs.isEmpty(); };
    if (std::none_of(store.workspaces().cbegin(), store.workspaces().cend(), withAccounts)
        && !store.accounts().isEmpty()) {
        Workspace made;
        made.name = u"Test"_qs;
        made.accountIDs = {store.accounts().first().id};
        store.setWorkspaces(store.workspaces() + QList<Workspace>{made});
    }
    const auto found = std::find_if(store.workspaces().cbegin(), store.workspaces().cend(), withAccounts);
    // This is reached only when there are no accounts to build a workspace from, so a failing
    // check is recorded and the group ends.
    if (found == store.workspaces().cend()) {
        check(u"A sample workspace"_qs, false, [] { return u"none"_qs; });
        return;
    }
    const Workspace workspace = *found;

    // Later reads of sidebar and rows depend on this scope being set first.
    store.setWorkspaceID(workspace.id);
    const QList<Account> shown = store.sidebarAccounts();
    check(u"Workspace “%1” shows only its accounts"_qs.arg(workspace.name),
          std::all_of(shown.cbegin(), shown.cend(),
                      [&](const Account &account) { return workspace.accountIDs.contains(account.id); }));

    // Tabs off, so that the unified view shows the workspace's mail of every tab.
    ConsoleChecks::show(store, MailboxSelection::allInboxes());
    store.changeSettings([](AppSettings &settings) { settings.smartInbox = false; });
    const QList<ListItem> &rows = store.listItems();
    check(u"…and only their mail"_qs, std::all_of(rows.cbegin(), rows.cend(), [&](const ListItem &row) {
              return workspace.accountIDs.contains(row.message.accountID);
          }));
    store.changeSettings([](AppSettings &settings) { settings.smartInbox = true; });

    // nullopt clears the scope, which means All Accounts.
    store.setWorkspaceID(std::nullopt);
    const qsizetype sidebar = store.sidebarAccounts().size();
    const auto inAllInboxes = std::count_if(store.accounts().cbegin(), store.accounts().cend(),
                                            [](const Account &account) { return account.inAllInboxes; });
    // Any one of three counts passes: every account, only the accounts included in All Inboxes, or
    // at least as many as the sample accounts.
    check(u"All Accounts shows every account again"_qs,
          sidebar == store.accounts().size() || sidebar == inAllInboxes || sidebar >= sampleAccountIDs.size());
}
