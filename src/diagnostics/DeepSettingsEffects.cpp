/*
 * Drives MailStore through settings changes and checks the list rows and unread counts that
 * result. Each block changes a setting, rebuilds the list with show or setCategory, reads rows or
 * counts, and most blocks then put the setting back so later blocks start where they expect.
 * Helpers in the anonymous namespace count rows, look for a message among them, toggle an
 * account's All Inboxes membership, build probe messages for the keep-on-device rules and run the
 * mark-read checks. Blocks whose sample message or account is absent are skipped without a check.
 */
#include "DeepTest.h"

#include "MailStore.h"
#include "Timestamp.h"

#include <algorithm>
#include <array>

namespace {

// The All-tab check expects the rows of these four tabs to add up to the All tab's rows.
constexpr std::array<InboxCategory, 4> tabs{InboxCategory::primary, InboxCategory::updates, InboxCategory::promotions,
                                            InboxCategory::social};
// How far ahead the group snoozes a message: well past the run, so no wake-up comes during it.
constexpr double snoozedFor = 7200;
// Seconds in a day, in the same units as the Timestamp arithmetic used for the probe ages.
constexpr double day = 86400;

int rowCount(const MailStore &store)
{
    return int(store.listItems().size());
}

bool rowShows(const MailStore &store, const std::function<bool(const MessageSummary &)> &test)
{
    // listItems is read afresh on every call, so each call sees the list as rebuilt by the latest
    // setting change.
    const QList<ListItem> &rows = store.listItems();
    return std::any_of(rows.cbegin(), rows.cend(), [&test](const ListItem &row) { return test(row.message); });
}

void setInAllInboxes(MailStore &store, const QString &accountID, bool on)
{
    // The list is copied, edited and written back through setAccounts so the store sees the
    // change. An unknown ID leaves every account as it was but is still written back.
    QList<Account> accounts = store.accounts();
    for (Account &account : accounts) {
        if (account.id == accountID)
            account.inAllInboxes = on;
    }
    store.setAccounts(std::move(accounts));
}

// A read inbox message of the sample account, built only to ask what stays on the device.
MessageSummary keptProbe(const QString &id, const QString &accountID, quint32 uid, const QString &subject, double age)
{
    // flagged is left untouched; the starred probe sets it on a copy.
    MessageSummary message;
    message.id = id;
    message.accountID = accountID;
    message.folderRawPath = u"INBOX"_qs;
    message.uid = uid;
    message.from = MailAddress{QString(), u"probe@deep.example"_qs};
    message.subject = subject;
    message.date = Timestamp::now() - age;
    message.seen = true;
    return message;
}

// On the first unread row, when there is one; the message is left unread and the policy "never".
void markReadChecks(MailStore &store)
{
    // The message is taken from the current list, so the caller's selection and tab decide which
    // one.
    std::optional<QString> id;
    for (const ListItem &row : store.listItems()) {
        if (!row.message.seen) {
            id = row.message.id;
            break;
        }
    }
    if (!id)
        return;
    // With never in force, the open below must leave seen false.
    store.changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::never; });
    store.open(*id);
    const auto seen = [&store, &id] {
        const auto found = store.messages().constFind(*id);
        // The message is looked up again on each call. A missing message gives an empty optional,
        // which equals neither false nor true, so both checks fail.
        return found == store.messages().cend() ? std::optional<bool>() : std::optional<bool>(found->seen);
    };
    DeepTest::check(u"“Never” leaves an opened message unread"_qs, seen() == false);
    store.changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::immediately; });
    // Focus is cleared so the same message is opened anew rather than already focused.
    store.setFocusedID(std::nullopt);
    store.open(*id);
    DeepTest::check(u"“Immediately” marks it read on opening"_qs, seen() == true);
    // The message is made unread again so later counts see the same unread mail.
    store.setSeen({*id}, false, false);
    store.changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::never; });
}

} // namespace

// What the user's settings do to the store and the list: opening and read state, Smart Inbox and its
// tabs, unread counting, snoozed mail, All Inboxes, replies and how long mail stays on the device.
void DeepTest::settingsEffects(MailStore &store)
{
    header(u"\nSettings"_qs);
    show(store, MailboxSelection::allInboxes());
    store.setCategory(InboxCategory::primary);

    markReadChecks(store);

    // Primary tab with Smart Inbox on; turning Smart Inbox off must show strictly more rows.
    const int primaryRows = rowCount(store);
    store.changeSettings([](AppSettings &settings) { settings.smartInbox = false; });
    show(store, MailboxSelection::allInboxes());
    const int everyRow = rowCount(store);
    check(u"Smart Inbox off shows every category together"_qs, primaryRows < everyRow,
          [&] { return QString::number(primaryRows) + u" → "_qs + QString::number(everyRow); });

    store.changeSettings([](AppSettings &settings) { settings.smartInbox = true; });
    show(store, MailboxSelection::allInboxes());
    store.setCategory(InboxCategory::updates);
    int tabSum = 0;
    for (const InboxCategory tab : tabs) {
        store.setCategory(tab);
        tabSum += rowCount(store);
    }
    // All is turned on after the per-tab loop, and its rows must equal the tab sum and exceed
    // Primary alone.
    store.setAllTabs(true);
    const int allRows = rowCount(store);
    check(u"The All tab shows every tab's mail"_qs, allRows == tabSum && primaryRows < allRows,
          [&] { return QString::number(allRows) + u" vs "_qs + QString::number(tabSum); });
    int unreadSum = 0;
    for (const InboxCategory tab : tabs)
        unreadSum += store.mailLists().categoryUnread(tab);
    check(u"The All tab's count is every tab's unread"_qs, store.mailLists().allTabsUnread() == unreadSum);
    store.setCategory(InboxCategory::social);
    // Choosing a tab must clear allTabs and shrink the list below the All count.
    check(u"Choosing a tab leaves All"_qs, !store.listScope().allTabs() && rowCount(store) < allRows);

    store.setCategory(InboxCategory::primary);
    const int unreadBefore = store.unreadCount(MailboxSelection::allInboxes());
    store.changeSettings([](AppSettings &settings) {
        settings.countUnreadIn = {InboxCategory::primary, InboxCategory::updates};
    });
    const int unreadAfter = store.unreadCount(MailboxSelection::allInboxes());
    // Counting is left at Primary alone afterwards, not at whatever it was before.
    store.changeSettings([](AppSettings &settings) { settings.countUnreadIn = {InboxCategory::primary}; });
    // An Updates tab with no unread leaves the count equal, which passes; otherwise it must grow.
    // With 4 unread before and 3 unread in Updates, after must be above 4.
    check(u"Counting Updates as unread raises the inbox count"_qs,
          unreadAfter >= unreadBefore
              && (unreadAfter > unreadBefore || store.mailLists().categoryUnread(InboxCategory::updates) == 0),
          [&] { return QString::number(unreadBefore) + u" → "_qs + QString::number(unreadAfter); });

    show(store, MailboxSelection::allInboxes());
    store.setCategory(InboxCategory::primary);
    if (!store.listItems().isEmpty()) {
        const QString id = store.listItems().first().message.id;
        const auto isIt = [&id](const MessageSummary &message) { return message.id == id; };
        // Snoozed well past the run, so the message stays snoozed while both settings are tried,
        // and it is unsnoozed after the check.
        store.snooze(QList<QString>{id}, Timestamp::now() + snoozedFor);
        store.changeSettings([](AppSettings &settings) { settings.showSnoozedInInbox = true; });
        const bool shownOn = rowShows(store, isIt);
        store.changeSettings([](AppSettings &settings) { settings.showSnoozedInInbox = false; });
        const bool shownOff = rowShows(store, isIt);
        check(u"“Show snoozed mail in the inbox” shows it"_qs, shownOn && !shownOff);
        store.localState().unsnooze({id});
    }

    const QList<Account> sidebar = store.sidebarAccounts();
    // The first sidebar account must also be in the store's accounts before it is taken out of All
    // Inboxes.
    const bool listed = !sidebar.isEmpty()
        && std::any_of(store.accounts().cbegin(), store.accounts().cend(),
                       [&sidebar](const Account &account) { return account.id == sidebar.first().id; });
    if (listed) {
        const QString accountID = sidebar.first().id;
        setInAllInboxes(store, accountID, false);
        show(store, MailboxSelection::allInboxes());
        // Smart Inbox is turned off so every category is listed and the account's mail in any tab
        // would show.
        store.changeSettings([](AppSettings &settings) { settings.smartInbox = false; });
        const bool inAll
            = rowShows(store, [&accountID](const MessageSummary &message) { return message.accountID == accountID; });
        show(store, MailboxSelection::accountInbox(accountID));
        const int ownRows = rowCount(store);
        // Membership and Smart Inbox are restored before the checks are reported.
        setInAllInboxes(store, accountID, true);
        store.changeSettings([](AppSettings &settings) { settings.smartInbox = true; });
        check(u"An account left out of All Inboxes isn't in it…"_qs, !inAll);
        check(u"…but still has its own inbox"_qs, ownRows > 0);
    }

    check(u"“Send and Archive” is off unless you turn it on"_qs, !store.settings().sendAndArchive);

    const auto sample = std::find_if(store.accounts().cbegin(), store.accounts().cend(),
                                     [](const Account &account) { return account.isDemo; });
    // With no demo account the ID is empty: the reply check is skipped, but the keep probes below
    // are still built with that empty ID.
    const QString sampleID = sample == store.accounts().cend() ? QString() : sample->id;
    if (!sampleID.isEmpty()) {
        std::optional<MessageSummary> withCc;
        std::optional<MessageSummary> withTwoTo;
        for (const MessageSummary &message : store.messages()) {
            if (message.accountID != sampleID || store.role(message) != FolderRole::inbox)
                continue;
            if (!withCc && !message.cc.isEmpty())
                withCc = message;
            if (!withTwoTo && message.to.size() >= 2)
                withTwoTo = message;
        }
        // A message with Cc is preferred; either kind gives reply-to-everyone more recipients than
        // reply-to-sender.
        const std::optional<MessageSummary> chosen = withCc ? withCc : withTwoTo;
        if (chosen) {
            const Drafter::ReplyRecipients toEveryone = store.drafter().replyRecipients(*chosen, true);
            const Drafter::ReplyRecipients toSender = store.drafter().replyRecipients(*chosen, false);
            check(u"Quick Reply to everyone reaches more people than to the sender"_qs,
                  toSender.to.size() + toSender.cc.size() < toEveryone.to.size() + toEveryone.cc.size());
        }
    }

    // keepMonths 1: the 60-day probe falls before the cutoff, the 5-day one is kept, and the
    // starred copy is kept despite its age. keepCutoff is read again after each change.
    store.changeSettings([](AppSettings &settings) { settings.keepMonths = 1; });
    const MessageSummary old = keptProbe(u"deep-old"_qs, sampleID, 1, u"Old"_qs, 60 * day);
    const MessageSummary recent = keptProbe(u"deep-new"_qs, sampleID, 2, u"New"_qs, 5 * day);
    MessageSummary starredOld = old;
    starredOld.flagged = true;
    const Upkeep &upkeep = store.upkeep();
    check(u"“Mail kept on this device: 1 month” leaves two-month-old mail on the server only"_qs,
          !upkeep.keptOnDevice(old, upkeep.keepCutoff()));
    check(u"…but keeps recent mail"_qs, upkeep.keptOnDevice(recent, upkeep.keepCutoff()));
    check(u"…and older mail you starred"_qs, upkeep.keptOnDevice(starredOld, upkeep.keepCutoff()));
    store.changeSettings([](AppSettings &settings) { settings.keepMonths = 12; });
    check(u"“12 months” keeps the two-month-old mail"_qs, upkeep.keptOnDevice(old, upkeep.keepCutoff()));
    // The setting is left at 3 months at the end of the run.
    store.changeSettings([](AppSettings &settings) { settings.keepMonths = 3; });
}
