/*
 * Runs the deep console self-test. run defers runAndFinish to the event loop, which waits
 * startDelay, runs the groups in a fixed order and awaits each asynchronous one before starting
 * the next. It then prints the summary and exits with a status taken from the failure count. check
 * and setupFailed add to the file-level passes and failed, which the summary reads at the end.
 * sleep waits on the shared pauses clock, and setClockForTesting can replace that clock.
 */
#include "DeepTest.h"

#include "ConsoleChecks.h"
#include "ConsoleModes.h"
#include "MailStore.h"
#include "StoreClock.h"
#include "TestModes.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace {

// Shared by every group for the whole run; failed keeps the titles in the order they failed.
int passes = 0;
QStringList failed;
std::shared_ptr<StoreClock> pauses = StoreClock::system();

// Gives the application's event loop time to settle before the first check.
constexpr std::chrono::milliseconds startDelay{1200};

QCoro::Task<> runAll()
{
    MailStore &store = MailStore::shared();
    // Counts the accounts that are not demo accounts.
    const auto real = std::count_if(store.accounts().cbegin(), store.accounts().cend(),
                                    [](const Account &account) { return !account.isDemo; });
    // Passes only when there are no real accounts and some test mode is on. The run carries on
    // even if this fails.
    DeepTest::check(u"Test run keeps real accounts out"_qs, real == 0 && TestModes::any(),
                    [real] { return QString::number(real) + u" real"_qs; });

    // Puts the store into the common starting state before the first group.
    DeepTest::prepare(store);

    // Groups whose subsystems have not landed are not run; they join in their own order as they do.
    DeepTest::mime();
    DeepTest::imap();
    DeepTest::sorting();
    DeepTest::search(store);
    co_await DeepTest::readerSafety(store);
    DeepTest::saving();
    DeepTest::storageUpgrade();
    DeepTest::storeActions(store);
    DeepTest::settingsEffects(store);
    DeepTest::palette(store);
    co_await DeepTest::outbox(store);
    co_await DeepTest::smtpDelivery();
    DeepTest::addresses();
    DeepTest::snoozeTimes();
    DeepTest::composer(store);
    DeepTest::organising(store);
    DeepTest::threadsAndDates(store);
    DeepTest::readerSafetyMore(store);
    co_await DeepTest::senderPhotos(store);
    co_await DeepTest::aiProviders();
    co_await DeepTest::imapOneAtATime();
    DeepTest::accounts(store);
}

// One task from the first wait to the exit: an asynchronous group is awaited before the next starts.
QCoro::Task<> runAndFinish()
{
    co_await QCoro::sleepFor(startDelay);
    co_await runAll();
    ConsoleChecks::print(DeepTest::summary(passes, failed));
    ConsoleModes::finish(ConsoleChecks::exitStatus(failed.size()));
}

} // namespace

namespace DeepTest {

void prepare(MailStore &store)
{
    // Installs the sample accounts only when none exist, so running again does not add a second
    // set.
    const bool hasSample = std::any_of(store.accounts().cbegin(), store.accounts().cend(),
                                       [](const Account &account) { return account.isDemo; });
    if (!hasSample)
        store.installDemo();
    store.setWorkspaceID(std::nullopt);
    store.changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
    store.changeSettings([](AppSettings &settings) { settings.smartInbox = true; });
    store.changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::never; });
    store.changeSettings([](AppSettings &settings) { settings.layout = MailLayout::columns; });
}

void run()
{
    // A zero-delay single shot runs the task from the event loop, so run returns before any check.
    QTimer::singleShot(0, [] { runAndFinish(); });
}

QString summary(int passCount, const QStringList &failedTitles)
{
    // For example, 40 passes and 3 failures give "3 of 43 deep check(s) failed:" followed by each
    // title on its own "  - " line.
    if (failedTitles.isEmpty())
        return u"\nAll %1 deep checks passed."_qs.arg(passCount);
    return u"\n%1 of %2 deep check(s) failed:\n  - "_qs.arg(failedTitles.size()).arg(passCount + failedTitles.size())
        + failedTitles.join(u"\n  - "_qs);
}

void check(const QString &title, bool ok, const std::function<QString()> &detail)
{
    if (ok)
        ++passes;
    else
        failed.append(title);
    // detail is called only when the check failed and a function was given, so passing checks
    // never build their text.
    ConsoleChecks::print(ConsoleChecks::line(title, ok, ok || !detail ? QString() : detail()));
}

void setupFailed(const QString &title, const QString &detail)
{
    // Adds only to failed, so the summary's total includes set-up failures with the checks.
    failed.append(title);
    ConsoleChecks::print(ConsoleChecks::line(title, false, detail));
}

void header(const QString &text)
{
    ConsoleChecks::print(text);
}

void note(const QString &title, const QString &figure)
{
    ConsoleChecks::print(u"  · "_qs + title + u": "_qs + figure);
}

QString seconds(const QElapsedTimer &timer)
{
    // Nanoseconds divided by 1e9: 161,000,000 ns prints as "0.161s".
    return QString::number(double(timer.nsecsElapsed()) / 1e9) + u's';
}

QCoro::Task<> sleep(double seconds)
{
    // Held in the frame: the clock may be swapped while the pause runs.
    const std::shared_ptr<StoreClock> clock = pauses;
    // The pause is created from the held copy of the clock, so it and its clock stay alive until
    // the await ends.
    auto pause = clock->sleep(seconds);
    co_await pause;
}

void setClockForTesting(std::shared_ptr<StoreClock> clock)
{
    pauses = std::move(clock);
}

void show(MailStore &store, const MailboxSelection &selection)
{
    // Clears account focus and the workspace before the selection is shown.
    store.listScope().setFocusedAccountID(std::nullopt);
    store.setWorkspaceID(std::nullopt);
    ConsoleChecks::show(store, selection);
}

} // namespace DeepTest
