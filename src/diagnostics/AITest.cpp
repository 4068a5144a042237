/*
 * Runs the AI checks on the sample mailbox. run schedules one coroutine that waits 1.5 s, installs
 * the demo account when none is present, applies the command-line switches to the settings, prints
 * a header and picks a sample message. It then awaits each check group in turn. check counts
 * failures in a file-level counter that failures() reads; after the groups the summary is printed
 * and the process ends with an exit status derived from that count by ConsoleChecks.
 */
#include "AITest.h"

#include "AIService.h"
#include "ConsoleChecks.h"
#include "ConsoleModes.h"
#include "EnumCases.h"
#include "MailError.h"
#include "MailStore.h"
#include "TestModes.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace {

// Shared by every group through check() and reset by nothing in this file.
int failureCount = 0;

// Gives the application's event loop time to settle before the first request.
constexpr std::chrono::milliseconds startDelay{1500};

const QString providerPrefix = u"--ai-provider="_qs;
const QString basePrefix = u"--ai-base="_qs;
// The model a custom address gets when none is set, so that a bare "--ai-base=" is enough.
const QString fallbackCustomModel = u"test-model"_qs;

// Only the first argument with the prefix counts; later ones are ignored.
std::optional<QString> afterFirstPrefix(const QStringList &arguments, const QString &prefix)
{
    const auto it = std::find_if(arguments.cbegin(), arguments.cend(),
                                 [&](const QString &argument) { return argument.startsWith(prefix); });
    if (it == arguments.cend())
        return std::nullopt;
    return it->mid(prefix.size());
}

QCoro::Task<> runAll()
{
    MailStore &store = MailStore::shared();
    // Any demo account counts, so a data root that already has the sample does not get it
    // installed again.
    const bool hasSample = std::any_of(store.accounts().cbegin(), store.accounts().cend(),
                                       [](const Account &account) { return account.isDemo; });
    if (!hasSample)
        store.installDemo();
    const AITest::Switches given = AITest::switches(TestModes::arguments());
    AITest::apply(given, store);
    ConsoleChecks::print(AITest::headerLine(store) + u'\n');

    const std::optional<MessageSummary> sample = AITest::sample(store);
    // Without an inbox message no group can run. One failed check is recorded, and the summary and
    // exit still follow in runAndFinish.
    if (!sample) {
        AITest::check(u"Sample mail"_qs, false, u"none"_qs);
        co_return;
    }
    co_await AITest::groups(store, *sample, given);
}

QCoro::Task<> runAndFinish()
{
    co_await QCoro::sleepFor(startDelay);
    co_await runAll();
    ConsoleChecks::print(AITest::summary(AITest::failures()));
    ConsoleModes::finish(ConsoleChecks::exitStatus(AITest::failures()));
}

} // namespace

namespace AITest {

void run()
{
    // The zero-delay single shot starts the coroutine from the event loop, so run returns before
    // any check. The task is not awaited and runs on by itself.
    QTimer::singleShot(0, [] { runAndFinish(); });
}

Switches switches(const QStringList &arguments)
{
    Switches given;
    if (const std::optional<QString> raw = afterFirstPrefix(arguments, providerPrefix))
        given.provider = enumFromRawValue<AIProvider>(*raw);
    given.base = afterFirstPrefix(arguments, basePrefix);
    given.quick = arguments.contains(u"--ai-quick"_qs);
    given.translateOnly = arguments.contains(u"--ai-translate-only"_qs);
    return given;
}

void apply(const Switches &given, MailStore &store)
{
    // Each switch is its own settings change. The fallback only fills an empty model, so a model
    // already configured stays.
    if (given.provider)
        store.changeSettings([&](AppSettings &settings) { settings.aiProvider = *given.provider; });
    if (given.base) {
        store.changeSettings([&](AppSettings &settings) {
            settings.customBaseURL = *given.base;
            if (settings.customModel.isEmpty())
                settings.customModel = fallbackCustomModel;
        });
    }
}

QString headerLine(const MailStore &store)
{
    return u"AI: "_qs + title(store.settings().aiProvider) + u"  ·  guided generation: "_qs
        + (AIService::usesApple(store.settings()) ? u"on"_qs : u"off"_qs);
}

std::optional<MessageSummary> sample(const MailStore &store)
{
    std::optional<MessageSummary> firstInInbox;
    for (const MessageSummary &message : store.messages()) {
        if (store.role(message) != FolderRole::inbox)
            continue;
        // The first inbox message with "Q4" is returned at once. Otherwise the first inbox message
        // in the store's iteration order is returned.
        if (message.subject.contains(u"Q4"))
            return message;
        if (!firstInInbox)
            firstInInbox = message;
    }
    return firstInInbox;
}

QString line(const QString &title, bool ok, const QString &detail)
{
    QString indented = detail;
    // Each line break gains six spaces after it, so the detail "a\nb" becomes "a\n      b" under
    // the title.
    indented.replace(u'\n', u"\n      "_qs);
    return (ok ? u"  ✓ "_qs : u"  ✗ "_qs) + title + u"\n      "_qs + indented;
}

void check(const QString &title, bool ok, const QString &detail)
{
    if (!ok)
        ++failureCount;
    ConsoleChecks::print(line(title, ok, detail));
}

int failures()
{
    return failureCount;
}

QString summary(int failed)
{
    if (failed == 0)
        return u"\nAll AI checks passed."_qs;
    return u"\n"_qs + QString::number(failed) + u" AI check(s) failed."_qs;
}

QString timed(const QString &head, std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // One decimal: an elapsed time of 2.26 s prints as "2.3s)".
    return head + QString::asprintf("%.1f", seconds) + u"s)"_qs;
}

QString currentError()
{
    return MailError::describe(std::current_exception());
}

QCoro::Task<> groups(MailStore &store, MessageSummary sample, Switches given)
{
    co_await summaryAndSuggestions(store, sample);
    // quick stops after the first group, and translateOnly after the replies and the translation.
    // With neither switch set, all ten groups run.
    if (given.quick)
        co_return;
    co_await replies(store, sample);
    if (given.translateOnly) {
        co_await translation(store);
        co_return;
    }
    co_await automatedSale(store, sample);
    co_await translation(store);
    co_await writing(store, sample);
    co_await assistantSearch(store, sample);
    co_await replyRevision(store, sample);
    co_await importantMail(store, sample);
    co_await assistantAnswers(store, sample);
    co_await retrievalLimits(store, sample);
}

} // namespace AITest
