/*
 * Checks how a failed sync pass shows up on the account and which errors count as token problems.
 * failedPass_data builds a table of rows. Each row gives a function that throws, and the
 * description, keychain, sign-out and ended-sign-in results that error should produce. failedPass
 * sets up a MailStore in a temporary directory with one account. Its engine's secret lookup runs
 * that function, so each pass fails before it connects. It then runs two passes and compares the
 * account state, the sign-in list, the activity entries and the pass count. tokenProblems checks
 * SyncEngine::isTokenProblem against captured exceptions, and oauthNeedsAProvider checks how
 * imapClient treats each OAuth provider.
 */
#include "Keychain.h"
#include "MailError.h"
#include "MailStore.h"
#include "OAuthError.h"
#include "RunTask.h"
#include "SyncEngine.h"
#include "SyncStatus.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Thrower = std::function<void()>;

// The secret cannot be had: the pass fails before any connection, with this error.
QCoro::Task<QString> failingSecret(Thrower thrower)
{
    // The throw happens inside the coroutine body, so the error comes out where the pass awaits
    // its secret, not where the task is created.
    thrower();
    co_return QString();
}

} // namespace

// Registering Thrower lets QTest::addColumn and QFETCH carry the std::function through the data
// table.
Q_DECLARE_METATYPE(Thrower)

// How a failed pass becomes the account's state, its sign-in request and its activity entry, and
// which errors are worth a token renewal.
class tst_SyncErrors : public QObject {
    Q_OBJECT
private slots:
    void failedPass_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("keychain");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<bool>("ended");
        // Only the OAuth row both lists the account for sign-in and ends sign-in. The
        // token-refused row lists it but leaves sign-in open, so a second pass still runs.
        QTest::newRow("OAuth renewal needs the user")
            << Thrower([] { throw OAuthError::needsSignIn(u"Sign in again."_qs); })
            << OAuthError::needsSignIn(u"Sign in again."_qs).errorDescription() << false << true << true;
        QTest::newRow("token refused")
            << Thrower([] { throw MailError::tokenRefused(u"Token refused."_qs); })
            << MailError::tokenRefused(u"Token refused."_qs).errorDescription() << false << true << false;
        // Only this row expects needsKeychainAccess. It neither signs the account out nor ends
        // sign-in.
        QTest::newRow("keychain refused the read")
            << Thrower([] { throw Keychain::AccessError(); }) << Keychain::AccessError().errorDescription() << true
            << false << false;
        QTest::newRow("no password stored")
            << Thrower([] { throw MailError::auth(u"No password."_qs); })
            << MailError::auth(u"No password."_qs).errorDescription() << false << false << false;
    }
    void failedPass()
    {
        QFETCH(Thrower, thrower);
        QFETCH(QString, description);
        QFETCH(bool, keychain);
        QFETCH(bool, signedOut);
        QFETCH(bool, ended);
        QTemporaryDir root;
        MailStore store(root.path());
        Account account;
        account.id = u"acc"_qs;
        account.name = u"Work"_qs;
        account.email = u"me@example.test"_qs;
        store.setAccounts({account});
        // engineRoster().engine calls this factory. Each engine it builds captures the same
        // thrower, so every secret request fails with the row's error.
        store.setEngineFactory([thrower](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
            return std::make_shared<SyncEngine>(id, s, [thrower](Account, bool) { return failingSecret(thrower); });
        });
        auto engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(u"acc"_qs));
        const qsizetype activityBefore = store.activity().size();

        TestSupport::run(engine->syncOnce({}, false));
        const SyncStatus state = store.syncState().value(u"acc"_qs);
        QCOMPARE(state.phase, SyncStatus::Phase::error);
        // The expected message is the account name, a colon and the error's own description, for
        // example "Work: " plus the row's description.
        QCOMPARE(state.message, std::optional<QString>(u"Work: "_qs + description));
        QCOMPARE(state.needsKeychainAccess, keychain);
        QCOMPARE(store.syncProgress().accountsNeedingSignIn().contains(u"acc"_qs), signedOut);
        QCOMPARE(engine->signInEnded(), ended);
        QCOMPARE(engine->passesRun(), 1);
        // Only a sign-out adds an activity entry, and the test expects it at the front of the
        // list.
        QCOMPARE(store.activity().size() - activityBefore, signedOut ? 1 : 0);
        if (signedOut)
            QCOMPARE(store.activity().first().title, u"Signed out of me@example.test"_qs);

        // A second failure while the account is listed adds no entry; an ended sign-in makes no pass.
        TestSupport::run(engine->syncOnce({}, false));
        QCOMPARE(store.activity().size() - activityBefore, signedOut ? 1 : 0);
        // For example, the OAuth row ends sign-in, so passesRun stays at 1. The token-refused row
        // reaches 2, while its activity count stays one above the start.
        QCOMPARE(engine->passesRun(), ended ? 1 : 2);
        engine->stop();
    }

    void tokenProblems_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<bool>("renew");
        // A refused token and server texts carrying AccessTokenExpired or a session invalidation,
        // in any letter case, ask for renewal. A quota refusal, OAuth errors and a dropped
        // connection do not.
        QTest::newRow("token refused") << Thrower([] { throw MailError::tokenRefused(QString()); }) << true;
        QTest::newRow("Microsoft's expired token")
            << Thrower([] { throw MailError::server(u"NO AccessTokenExpired"_qs); }) << true;
        QTest::newRow("session invalidated, any case")
            << Thrower([] { throw MailError::server(u"Session Invalidated"_qs); }) << true;
        QTest::newRow("other server refusal") << Thrower([] { throw MailError::server(u"NO quota"_qs); }) << false;
        QTest::newRow("OAuth errors are not") << Thrower([] { throw OAuthError::needsSignIn(QString()); }) << false;
        QTest::newRow("dropped connection") << Thrower([] { throw MailError::closed(); }) << false;
    }
    void tokenProblems()
    {
        QFETCH(Thrower, thrower);
        QFETCH(bool, renew);
        // isTokenProblem takes an exception_ptr, so any thrown type is caught and kept with
        // std::current_exception.
        std::exception_ptr error;
        try {
            thrower();
        } catch (...) {
            error = std::current_exception();
        }
        QCOMPARE(SyncEngine::isTokenProblem(error), renew);
    }

    void oauthNeedsAProvider()
    {
        Account account;
        account.auth = AuthKind::oauth2;
        account.provider = ProviderKind::fastmail;
        try {
            // For a fastmail OAuth account imapClient must throw this MailError. Reaching QFAIL
            // means it returned a client instead.
            SyncEngine::imapClient(account, u"token"_qs);
            QFAIL("no error");
        } catch (const MailError &e) {
            QCOMPARE(e.text, u"OAuth is unavailable for this account’s mail provider."_qs);
        }
        account.provider = ProviderKind::microsoft365;
        // Switching the provider to microsoft365 should yield a client whose oauthProvider is
        // microsoft.
        QCOMPARE(SyncEngine::imapClient(account, u"token"_qs)->oauthProvider, std::optional(OAuthProvider::microsoft));
    }
};

QTEST_GUILESS_MAIN(tst_SyncErrors)
#include "tst_SyncErrors.moc"
