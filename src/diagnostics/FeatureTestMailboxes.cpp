/*
 * Holds three groups: sample mail, mailboxes, and rail and layouts. The sample-mail group only
 * reads the store. The mailboxes group opens every mailbox the sidebar can show and checks titles,
 * the unified views and the smart boxes. It also compares each smart box's list length with its
 * count. The rail group focuses the first rail account, steps through the four layouts, and then
 * shows Sent and each saved smart folder. Account focus and hidden smart boxes are reset before
 * the groups return, and the layout ends on Columns.
 */
#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"

#include <QStringList>

#include <algorithm>

using ConsoleChecks::show;

namespace {

// "[waiting: 2, receipts: 3]", boxes in sidebar order.
QString printed(const QHash<SmartBox, int> &counts)
{
    // Only boxes present in `counts` appear, in `allCases` order; an empty hash prints "[]".
    QStringList entries;
    for (SmartBox box : allCases<SmartBox>()) {
        if (counts.contains(box))
            entries.append(rawValue(box) + u": "_qs + QString::number(counts.value(box)));
    }
    return u"["_qs + entries.join(u", "_qs) + u"]"_qs;
}

// Every mailbox the sidebar can show, in sidebar order.
QList<MailboxSelection> everyMailbox(const MailStore &store)
{
    QList<MailboxSelection> mailboxes;
    // `unified` gives a value only for some cases, and the rest are skipped. The order is unified
    // views, labels, smart folders, account inboxes, then each account's folders.
    for (MailboxSelection::Case kind : allCases<MailboxSelection::Case>()) {
        if (const std::optional<MailboxSelection> unified = MailboxSelection::unified(kind))
            mailboxes.append(*unified);
    }
    for (const MailLabel &label : store.labels())
        mailboxes.append(MailboxSelection::label(label.id));
    for (const SmartFolder &folder : store.smartFolders())
        mailboxes.append(MailboxSelection::smart(folder.id));
    for (const Account &account : store.accounts())
        mailboxes.append(MailboxSelection::accountInbox(account.id));
    for (const Account &account : store.accounts()) {
        // An account with no folder entry yields an empty list and adds nothing.
        for (const Folder &folder : store.folders().value(account.id))
            mailboxes.append(MailboxSelection::folder(account.id, folder.rawPath));
    }
    return mailboxes;
}

bool allRows(const MailStore &store, const std::function<bool(const MessageSummary &)> &test)
{
    const QList<ListItem> &rows = store.listItems();
    return std::all_of(rows.cbegin(), rows.cend(), [&](const ListItem &row) { return test(row.message); });
}

} // namespace

void FeatureTest::sampleMail(const MailStore &store, const QSet<QString> &sampleAccountIDs)
{
    header(u"Sample mail"_qs);
    // At least two sample accounts are expected; the detail gives how many there are.
    check(u"Sample accounts are there"_qs, sampleAccountIDs.size() >= 2,
          [&] { return QString::number(sampleAccountIDs.size()); });
    check(u"Sample mail is there"_qs, std::any_of(store.messages().cbegin(), store.messages().cend(),
                                                  [&](const MessageSummary &message) {
                                                      return sampleAccountIDs.contains(message.accountID);
                                                  }));
}

// Every mailbox opens with a title; unified views and smart boxes hold the right mail.
void FeatureTest::mailboxes(MailStore &store)
{
    header(u"Mailboxes"_qs);

    const QList<MailboxSelection> mailboxes = everyMailbox(store);
    bool titled = true;
    // `titled` stays false after the first empty title, but the loop still builds every mailbox's
    // list and count.
    for (const MailboxSelection &mailbox : mailboxes) {
        show(store, mailbox);
        titled = titled && !store.mailboxTitles().listTitle().isEmpty();
        // Only exercised: every mailbox must build its list and count without trouble.
        store.listItems();
        store.unreadCount(mailbox);
    }
    check(u"Every mailbox, label, smart folder and account opens with a title (%1)"_qs.arg(mailboxes.size()), titled);

    show(store, MailboxSelection::allInboxes());
    check(u"All Inboxes shows mail"_qs, !store.listItems().isEmpty());
    show(store, MailboxSelection::starred());
    check(u"Starred shows only starred mail"_qs, allRows(store, [](const MessageSummary &m) { return m.flagged; }));
    show(store, MailboxSelection::needsReply());
    check(u"Needs Reply shows only mail waiting for a reply"_qs,
          allRows(store, [](const MessageSummary &m) { return m.needsReply; }));

    // Read once, after Needs Reply is shown, and compared below with each box's list.
    const QHash<SmartBox, int> counts = store.mailLists().smartBoxCounts();
    check(u"Smart boxes fill themselves from the sample mail"_qs,
          counts.value(SmartBox::receipts) >= 1 && counts.value(SmartBox::waiting) >= 1,
          [&] { return printed(counts); });

    bool agree = true;
    for (SmartBox box : allCases<SmartBox>()) {
        show(store, MailboxSelection::box(box));
        // A box missing from `counts` compares against 0.
        const qsizetype listed = store.listItems().size();
        if (listed == counts.value(box))
            continue;
        agree = false;
        // Each mismatch gets its own line before the check, in the form "  <box>: list 3 count 2".
        ConsoleChecks::print(u"  %1: list %2 count %3"_qs.arg(rawValue(box)).arg(listed).arg(counts.value(box)));
    }
    check(u"Each smart box lists exactly what its count says"_qs, agree);

    // The hidden set is replaced by receipts alone, then cleared, so any boxes hidden before are
    // also left visible.
    store.changeSettings([](AppSettings &settings) { settings.hiddenSmartBoxes = {SmartBox::receipts}; });
    check(u"A hidden smart box leaves the sidebar"_qs,
        !store.mailLists().visibleSmartBoxes().contains(SmartBox::receipts));
    store.changeSettings([](AppSettings &settings) { settings.hiddenSmartBoxes.clear(); });
}

// Account focus on the rail, the four layouts, Sent and the saved smart folders.
void FeatureTest::railAndLayouts(MailStore &store)
{
    const QList<Account> railAccounts = store.sidebarAccounts();
    // The focus checks need two rail accounts; with fewer they are skipped.
    if (railAccounts.size() >= 2) {
        const QString first = railAccounts[0].id;
        const MailboxSelection secondInbox = MailboxSelection::accountInbox(railAccounts[1].id);
        // Read before focusing, so the later check shows that focusing the first account left the
        // second's count alone.
        const int before = store.unreadCount(secondInbox);
        store.focusAccount(first);
        bool onlyFirst = true;
        for (const MailboxSelection &mailbox :
             {MailboxSelection::allInboxes(), MailboxSelection::starred(), MailboxSelection::allSent(),
              MailboxSelection::allDrafts(), MailboxSelection::allArchive()}) {
            show(store, mailbox);
            // Overwritten for each mailbox; the break at the first mismatch keeps it false. Empty
            // lists pass.
            onlyFirst = allRows(store, [&](const MessageSummary &m) { return m.accountID == first; });
            if (!onlyFirst)
                break;
        }
        check(u"Picking an account on the rail shows only that account's mail"_qs, onlyFirst);
        check(u"Other accounts keep their counts on the rail"_qs, store.unreadCount(secondInbox) == before,
              [&] { return u"%1 vs %2"_qs.arg(store.unreadCount(secondInbox)).arg(before); });
        store.focusAccount(std::nullopt);
        show(store, MailboxSelection::allInboxes());
        QSet<QString> accounts;
        for (const ListItem &row : store.listItems())
            accounts.insert(row.message.accountID);
        // Counts distinct accounts among the rows; two or more means focus was lifted.
        check(u"All Inboxes shows every account again"_qs, accounts.size() >= 2);
    }

    store.windowColumns().applyLayout(MailLayout::wide);
    show(store, MailboxSelection::allInboxes());
    // With an empty list nothing is opened and the check reads whatever `wideReaderOpen` was
    // before.
    if (!store.listItems().isEmpty()) {
        const QString first = store.listItems().first().message.id;
        store.open(first);
        store.windowState().setWideReaderOpen(true);
    }
    check(u"Wide List opens a message in the list's place"_qs,
          store.windowColumns().isWide() && store.windowState().wideReaderOpen());
    show(store, MailboxSelection::starred());
    check(u"…and picking another mailbox goes back to the list"_qs, !store.windowState().wideReaderOpen());
    store.windowColumns().applyLayout(MailLayout::focus);
    // Each layout sets its own mix of sidebar, compact and wide flags; Columns is checked with all
    // three off.
    check(u"Focus folds the sidebar to icons"_qs, store.settings().sidebarCollapsed && !store.windowColumns().isWide());
    store.windowColumns().applyLayout(MailLayout::compact);
    check(u"Compact turns on two-line rows"_qs, store.settings().compactMode && !store.settings().sidebarCollapsed);
    store.windowColumns().applyLayout(MailLayout::columns);
    check(u"Columns puts everything back"_qs,
          !store.settings().compactMode && !store.settings().sidebarCollapsed && !store.windowColumns().isWide());

    show(store, MailboxSelection::allSent());
    check(u"Sent shows only sent mail"_qs,
          allRows(store, [&](const MessageSummary &m) { return store.role(m) == FolderRole::sent; }));
    // Each smart folder gets its own check, so the number of lines depends on how many are saved.
    for (const SmartFolder &folder : store.smartFolders()) {
        show(store, MailboxSelection::smart(folder.id));
        check(u"Smart folder “%1” finds mail"_qs.arg(folder.name), !store.listItems().isEmpty(),
              [] { return u"empty"_qs; });
    }
}
