/*
 * Runs the list tools in All Inboxes against the target message. It covers search by a word of its
 * subject, from another account's inbox too, an empty search and `is:unread`, then each list
 * filter and conversation grouping. Last comes the summary card as focus moves with the arrow
 * keys. The target is found by Message-ID, so earlier moves that changed its id do not matter.
 * Search, filter and grouping are all reset before the summary checks, which use the list's first
 * row.
 */
#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"

#include <algorithm>

namespace {

// The first word of the subject longer than three characters; short words find too much.
QString searchWord(const QString &subject)
{
    // Example: "Re: new plan" skips "Re:" and "new" (three characters each) and returns "plan".
    for (const QString &word : subject.split(u' ', Qt::SkipEmptyParts)) {
        if (word.size() > 3)
            return word;
    }
    // With no longer word the whole subject is searched; an empty subject searches the empty
    // string.
    return subject;
}

// Compared by Message-ID, so the target is found under whatever id it has now.
bool listed(const MailStore &store, const MessageSummary &message)
{
    const QList<ListItem> &rows = store.listItems();
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&](const ListItem &row) { return row.message.messageID == message.messageID; });
}

// True for an empty list, so a filter that shows nothing passes.
bool allRows(const MailStore &store, const std::function<bool(const MessageSummary &)> &test)
{
    const QList<ListItem> &rows = store.listItems();
    return std::all_of(rows.cbegin(), rows.cend(), [&](const ListItem &row) { return test(row.message); });
}

} // namespace

// Search, the list filters, conversation grouping, and the summary card while the arrow keys move on.
void FeatureTest::listTools(MailStore &store, const MessageSummary &target)
{
    header(u"List tools"_qs);
    ConsoleChecks::show(store, MailboxSelection::allInboxes());

    const QString word = searchWord(target.subject);
    store.setSearchText(word);
    check(u"Search “%1” finds the message"_qs.arg(word), store.navigation().searchActive() && listed(store, target));
    // The first account that is not the target's; with a single account the cross-account check is
    // skipped.
    const auto other = std::find_if(store.accounts().cbegin(), store.accounts().cend(),
                                    [&](const Account &account) { return account.id != target.accountID; });
    if (other != store.accounts().cend()) {
        store.setSelection(MailboxSelection::accountInbox(other->id));
        store.setSearchText(word);
        check(u"Search from another account's inbox still finds it"_qs, listed(store, target));
        store.setSelection(MailboxSelection::allInboxes());
    }
    store.setSearchText(u"zzqx-nothing-matches"_qs);
    check(u"Search with no match is empty"_qs, store.listItems().isEmpty());
    store.setSearchText(u"is:unread"_qs);
    check(u"Search is:unread"_qs, allRows(store, [](const MessageSummary &m) { return !m.seen; }));
    store.setSearchText(QString());
    check(u"Clearing search ends it"_qs, !store.navigation().searchActive());

    // The match context is read after each `setFilter`, so the test uses the same state the list
    // was built from.
    for (ListFilter filter : allCases<ListFilter>()) {
        if (filter == ListFilter::none)
            continue;
        store.listScope().setFilter(filter);
        const Membership::MatchContext context = store.membership().matchContext();
        check(u"Filter “%1” shows only matching mail"_qs.arg(title(filter)),
              allRows(store, [&](const MessageSummary &m) { return Membership::passesFilter(m, filter, context); }));
    }

    store.listScope().setFilter(ListFilter::none);
    store.changeSettings([](AppSettings &settings) { settings.groupConversations = true; });
    // With grouping on, a row can stand for a whole conversation; `expand` gives every id behind
    // it.
    QSet<QString> reachable;
    for (const ListItem &row : store.listItems()) {
        for (const QString &id : store.mailLists().expand({row.message.id}))
            reachable.insert(id);
    }
    const Membership::MatchContext context = store.membership().matchContext();
    bool everyReachable = true;
    // Every message that matches All Inboxes and belongs to the current tab must be reachable
    // through some row. Grouping is switched off again before the check is recorded.
    for (const MessageSummary &message : store.messages()) {
        if (store.membership().matches(message, MailboxSelection::allInboxes(), context)
            && store.mailLists().tab(message) == store.listScope().category())
            everyReachable = everyReachable && reachable.contains(message.id);
    }
    store.changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
    check(u"Group Conversations keeps every message reachable"_qs, everyReachable);

    // With no rows the summary checks cannot run, so one failure is recorded and the group ends.
    if (store.listItems().isEmpty()) {
        check(u"Reopening the same email keeps its summary open"_qs, false, [] { return u"inbox empty"_qs; });
        return;
    }
    const QString rowID = store.listItems().first().message.id;
    store.open(rowID);
    const std::optional<QString> focused = store.focusedID();
    // The summary is opened for the focused message so that reopening the same row can be checked
    // against it.
    store.windowState().setShowSummaryFor(focused);
    store.open(rowID);
    check(u"Reopening the same email keeps its summary open"_qs, store.windowState().showSummaryFor() == focused);
    store.navigation().moveFocus(1);
    check(u"Arrow down moves to the next message"_qs, store.focusedID() && store.focusedID() != focused);
    check(u"Moving to another email closes the summary"_qs, !store.windowState().showSummaryFor());
    store.navigation().moveFocus(-1);
    check(u"Arrow up moves back"_qs, store.focusedID() == focused);
    check(u"Returning to the previous email keeps its summary closed"_qs, !store.windowState().showSummaryFor());
    // Opened again so the clearing check starts from an open summary.
    store.windowState().setShowSummaryFor(focused);
    store.setFocusedID(std::nullopt);
    check(u"Clearing the reader closes the summary"_qs, !store.windowState().showSummaryFor());
    // Leaves the first row open in the reader when the group ends.
    store.open(rowID);
}
