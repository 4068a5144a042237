/*
 * Drives the sign-in self check. `run` schedules a coroutine on the event loop, and `runAll`
 * awaits the groups one after another. Every group reports through `check`, which bumps a failure
 * count shared by the whole run. After the last group the summary is printed, and the process ends
 * with a status derived from that count.
 */
#include "SelfTest.h"


#include "ConsoleChecks.h"
#include "ConsoleModes.h"
#include "Keychain.h"
#include "MailError.h"
#include "OAuthError.h"
#include "Uuid.h"

#include <QTimer>


namespace {

std::int64_t failureCount = 0;

QCoro::Task<> runAndFinish()
{
    co_await SelfTest::runAll(TestModes::hasArgument(u"--auth-online"));
    ConsoleChecks::print(SelfTest::summary(failureCount));
    ConsoleModes::finish(ConsoleChecks::exitStatus(failureCount));
}

} // namespace

namespace SelfTest {

void run()
{
    // A zero-delay timer starts the coroutine once the event loop runs. The task is not awaited;
    // it carries itself forward through its own awaits.
    QTimer::singleShot(0, [] { runAndFinish(); });
}

QCoro::Task<> runAll(bool online)
{
    // The challenge goes into the authorization address check and the verifier into the online
    // token check.
    const PKCEResult pair = pkce();
    idToken();
    authorizationAddresses(pair.challenge);
    co_await loopbackReceiver();
    co_await checkProviderSignIns();
    microsoftMailboxErrors();
    if (online)
        co_await checkTokenEndpoints(pair.verifier);
    tokenErrors();
    grantedScopes();
    co_await keychain();
    savedSettings();
    savedAccounts();
    const QString id = itemName();
    // The item name is made once, so refreshTokens and cleanUp act on the same keychain item.
    co_await refreshTokens(id);
    co_await cleanUp(id);
}

void check(const QString &title, bool ok, const QString &detail)
{
    if (!ok)
        ++failureCount;
    ConsoleChecks::print(line(title, ok, detail));
}

QString line(const QString &title, bool ok, const QString &detail)
{
    QString text = (ok ? u"PASS  "_qs : u"FAIL  "_qs) + title;
    if (!detail.isEmpty())
        text += u"  —  "_qs + detail;
    return text;
}

QString summary(std::int64_t failures)
{
    if (failures == 0)
        return u"\nAll checks passed."_qs;
    return u"\n"_qs + QString::number(failures) + u" check(s) failed."_qs;
}

QString describe(const std::exception_ptr &error)
{
    return MailError::describe(error);
}

QString itemName()
{
    return u"selftest:"_qs + Uuid::make();
}

std::int64_t failures()
{
    return failureCount;
}

void resetForTesting()
{
    failureCount = 0;
}

} // namespace SelfTest
