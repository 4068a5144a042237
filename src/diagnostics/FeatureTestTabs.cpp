/*
 * Checks how the Smart Inbox tabs divide All Inboxes. Each tab in tabOrder is selected in turn;
 * its rows are added to a union, and each row's computed tab must match the selected tab. The
 * union is then compared with the list shown when Smart Inbox is off. Next, the inbox messages are
 * grouped by lowered sender to find senders spread across tabs. Finally, three copies of an inbox
 * message are given the same shop sender, their tabs are checked as the sender's majority changes,
 * and the copies are removed.
 */
#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"

#include <QStringList>

#include <algorithm>

namespace {

// The four tabs in display order; both the tab loop and printed() follow this order.
const QList<InboxCategory> tabOrder{InboxCategory::primary, InboxCategory::updates, InboxCategory::promotions,
                                    InboxCategory::social};

// Ids of the rows the store lists now, for whichever selection and tab are set.
QSet<QString> rowIDs(const MailStore &store)
{
    QSet<QString> result;
    for (const ListItem &row : store.listItems())
        result.insert(row.message.id);
    return result;
}

// "[primary, updates]", tabs in tab order.
QString printed(const QSet<InboxCategory> &tabs)
{
    QStringList names;
    for (InboxCategory tab : tabOrder) {
        if (tabs.contains(tab))
            names.append(rawValue(tab));
    }
    return u"["_qs + names.join(u", "_qs) + u"]"_qs;
}

// A sender the heuristics may split across tabs on purpose: sign-in codes and security mail stay in
// Primary whatever else the sender sends.
bool pinnedToPrimary(const MailStore &store, const MessageSummary &message)
{
    return message.code || store.mailLists().topic(message) == MailTopic::security;
}

} // namespace

// The four tabs split All Inboxes without gaps or overlaps, one sender's mail stays under one tab,
// and a sender's majority pulls all of its mail along.
void FeatureTest::tabs(MailStore &store)
{
    header(u"Smart Inbox tabs"_qs);
    ConsoleChecks::show(store, MailboxSelection::allInboxes());

    QSet<QString> tabUnion;
    bool ownTabs = true;
    for (InboxCategory tab : tabOrder) {
        // Switching the tab changes listItems, so the rows are read after each switch.
        store.setCategory(tab);
        tabUnion.unite(rowIDs(store));
        const QList<ListItem> &rows = store.listItems();
        ownTabs = std::all_of(rows.cbegin(), rows.cend(),
                              [&](const ListItem &row) { return store.mailLists().tab(row.message) == tab; })
            && ownTabs;
    }
    check(u"Each tab shows its own mail"_qs, ownTabs);

    // With Smart Inbox off, the list is taken as the whole inbox; the setting is turned back on as
    // soon as the ids are read.
    store.changeSettings([](AppSettings &settings) { settings.smartInbox = false; });
    const QSet<QString> whole = rowIDs(store);
    store.changeSettings([](AppSettings &settings) { settings.smartInbox = true; });
    check(u"The four tabs together hold all of the inbox"_qs, tabUnion == whole,
          [&] { return u"%1 vs %2"_qs.arg(tabUnion.size()).arg(whole.size()); });
    check(u"A mail is under one tab only"_qs, tabUnion.size() == whole.size());

    const Membership::MatchContext context = store.membership().matchContext();
    QList<MessageSummary> inbox;
    QHash<QString, QList<MessageSummary>> bySender;
    // Keeps only the messages that match All Inboxes; keying bySender on the lowered address
    // groups one sender's mail even when its letter case differs.
    for (const MessageSummary *message : store.mailLists().orderedMessages()) {
        if (!store.membership().matches(*message, MailboxSelection::allInboxes(), context))
            continue;
        inbox.append(*message);
        bySender[message->from.email.toLower()].append(*message);
    }
    QStringList split;
    for (auto sender = bySender.cbegin(); sender != bySender.cend(); ++sender) {
        QSet<InboxCategory> under;
        for (const MessageSummary &message : *sender)
            under.insert(store.mailLists().tab(message));
        const bool exempt = std::any_of(sender->cbegin(), sender->cend(),
                                        [&](const MessageSummary &m) { return pinnedToPrimary(store, m); });
        // A sender is reported only if it has two or more messages in two or more tabs and none of
        // them is pinned to Primary; for example, a sender with a sign-in code in Primary and a
        // newsletter in Promotions is exempt.
        if (sender->size() >= 2 && under.size() >= 2 && !exempt)
            split.append(sender.key());
    }
    // Sorted so that the detail text lists the senders in a stable order.
    split.sort();
    check(u"Mail from one sender goes to one tab"_qs, split.isEmpty(), [&] { return split.join(u", "_qs); });

    // The template must not be a code or security mail, so the copies can't be pinned to Primary
    // through it; if no such message exists, the majority checks are skipped.
    const auto templateMessage = std::find_if(inbox.cbegin(), inbox.cend(), [&](const MessageSummary &m) {
        return !m.code && store.mailLists().topic(m) != MailTopic::security;
    });
    if (templateMessage == inbox.cend())
        return;
    QList<QString> sales;
    // Makes copies test-shop-0 to test-shop-2 with uids 900000 to 900002; two are important and in
    // Primary and one is in Updates, so Primary holds the majority two to one.
    for (int i = 0; i < 3; ++i) {
        MessageSummary sale = *templateMessage;
        sale.id = u"test-shop-"_qs + QString::number(i);
        sale.messageID = sale.id + u"@example.com"_qs;
        sale.uid = 900'000 + i;
        sale.from = MailAddress{u"Shop"_qs, u"sales@shop.example"_qs};
        sale.subject = u"You've made a new sale"_qs;
        sale.category = i < 2 ? InboxCategory::primary : InboxCategory::updates;
        sale.important = i < 2;
        sale.code.reset();
        store.setMessage(sale);
        sales.append(sale.id);
    }
    const auto salesTabs = [&] {
        QSet<InboxCategory> under;
        for (const QString &id : sales)
            under.insert(store.mailLists().tab(store.messages().value(id)));
        return under;
    };
    check(u"A sender mostly in Primary: all of its mail in Primary"_qs,
          salesTabs() == QSet<InboxCategory>{InboxCategory::primary}, [&] { return printed(salesTabs()); });
    // Clears important on the first two copies and stores them, then stores them again in Updates,
    // so all three copies now sit in Updates.
    for (const QString &id : sales.first(2)) {
        MessageSummary sale = store.messages().value(id);
        sale.important = false;
        store.setMessage(sale);
        sale.category = InboxCategory::updates;
        store.setMessage(sale);
    }
    check(u"A sender mostly in Updates: all of its mail in Updates"_qs,
          salesTabs() == QSet<InboxCategory>{InboxCategory::updates}, [&] { return printed(salesTabs()); });
    // Removes the copies so that later groups don't see them.
    for (const QString &id : sales)
        store.removeMessage(id);
}
