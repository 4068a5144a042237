/*
 * Runs the feature console self-test. run waits startDelayMs, then runs every group synchronously
 * inside one timer callback, prints the summary and exits with the failure count as its status.
 * Unlike the deep test, only pass and failure counts are kept, not titles. prepare installs the
 * sample accounts if needed, sets the shared starting settings and returns the sample account IDs
 * that some groups take. runAll may stop early, but the summary and exit still follow.
 */
#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "ConsoleModes.h"
#include "MailStore.h"

#include <QTimer>

#include <algorithm>

namespace {

// Added to by check across all groups and read once by summary.
int passes = 0;
int failures = 0;

// Gives the application's event loop time to settle before the first check.
constexpr int startDelayMs = 1500;

void runAll()
{
    MailStore &store = MailStore::shared();
    const QSet<QString> sampleAccountIDs = FeatureTest::prepare(store);

    // Groups whose subsystems have not landed are not run; they join in their own order as they do.
    FeatureTest::sampleMail(store, sampleAccountIDs);
    FeatureTest::mailboxes(store);
    FeatureTest::railAndLayouts(store);
    FeatureTest::tabs(store);

    // The target is the first row of the primary tab. With that tab empty, one failed check is
    // recorded and the remaining groups are skipped.
    store.setCategory(InboxCategory::primary);
    if (store.listItems().isEmpty()) {
        FeatureTest::check(u"A message to act on"_qs, false, [] { return u"inbox empty"_qs; });
        return;
    }
    const MessageSummary target = store.listItems().first().message;
    // actions returns a message ID that organising and senders then use.
    const QString readID = FeatureTest::actions(store, target);
    FeatureTest::organising(store, readID);
    FeatureTest::senders(store, target, readID);

    FeatureTest::listTools(store, target);
    FeatureTest::workspaces(store, sampleAccountIDs);
    // When writing reports false, drafts and every later group are skipped.
    if (!FeatureTest::writing(store, target))
        return;
    FeatureTest::drafts(store, sampleAccountIDs);

    FeatureTest::header(u"Everything else"_qs);
    FeatureTest::codesAndRail(store);
    FeatureTest::windowWidths(store);
    FeatureTest::header(u"New mail and the notch"_qs);
    FeatureTest::newMail(store);
    FeatureTest::header(u"One message in two folders"_qs);
    FeatureTest::copies(store);
}

} // namespace

namespace FeatureTest {

QSet<QString> prepare(MailStore &store)
{
    const auto sample = [](const Account &account) { return account.isDemo; };
    if (std::none_of(store.accounts().cbegin(), store.accounts().cend(), sample))
        store.installDemo();
    store.setWorkspaceID(std::nullopt);
    store.changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
    store.changeSettings([](AppSettings &settings) { settings.smartInbox = true; });
    store.changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::never; });
    // Beyond the deep test's settings, hides snoozed mail from the inbox; the layout is left as it
    // is.
    store.changeSettings([](AppSettings &settings) { settings.showSnoozedInInbox = false; });
    QSet<QString> sampleAccountIDs;
    for (const Account &account : store.accounts()) {
        if (account.isDemo)
            sampleAccountIDs.insert(account.id);
    }
    return sampleAccountIDs;
}

void run()
{
    // The whole run happens in this one callback, because no group here awaits.
    QTimer::singleShot(startDelayMs, [] {
        runAll();
        ConsoleChecks::print(summary(passes, failures));
        ConsoleModes::finish(ConsoleChecks::exitStatus(failures));
    });
}

void check(const QString &title, bool ok, const std::function<QString()> &detail)
{
    if (ok)
        ++passes;
    else
        ++failures;
    ConsoleChecks::print(ConsoleChecks::line(title, ok, ok || !detail ? QString() : detail()));
}

void header(const QString &text)
{
    ConsoleChecks::print(text);
}

// The IDs of the visible rows, in list order.
QList<QString> ids(const MailStore &store)
{
    QList<QString> result;
    for (const ListItem &row : store.listItems())
        result.append(row.message.id);
    return result;
}

// Shows All Inboxes, picks the message's own category tab (primary when the ID is unknown) and
// reports whether the ID is listed there.
bool inInbox(MailStore &store, const QString &id)
{
    ConsoleChecks::show(store, MailboxSelection::allInboxes());
    const auto found = store.messages().constFind(id);
    store.setCategory(found == store.messages().cend() ? InboxCategory::primary : found->category);
    return ids(store).contains(id);
}

// Looks for a stored message with the same messageID and account and returns its current ID,
// falling back to the given message's ID when none matches.
QString current(const MailStore &store, const MessageSummary &message)
{
    for (const MessageSummary &each : store.messages()) {
        if (each.messageID == message.messageID && each.accountID == message.accountID)
            return each.id;
    }
    return message.id;
}

// For example, 48 passes and 2 failures give "2 of 50 feature check(s) failed."
QString summary(int passCount, int failureCount)
{
    if (failureCount == 0)
        return u"\nAll %1 feature checks passed."_qs.arg(passCount);
    return u"\n%1 of %2 feature check(s) failed."_qs.arg(failureCount).arg(passCount + failureCount);
}

} // namespace FeatureTest
