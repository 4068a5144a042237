/*
 * Drives the sidebar's sign-in row and its service-status lines against a SidebarFixture store,
 * with no window shown. needsBrowser turns the fixture's first account into a Gmail OAuth account
 * whose sign-in must be renewed. It also replaces the store's browser sign-in with a hook that
 * counts calls and returns browserAfter, which parks on a shared Completion until the test
 * finishes it and then throws. Every browser sign-in here therefore ends as a cancellation or a
 * refusal, never with a token. The Browser record is shared by the test and the hook, which reads
 * its gate and outcome at the moment of each call, so a test sets them before clicking.
 */
#include "Completion.h"
#include "MailStore.h"
#include "OAuthError.h"
#include "ServiceStatus.h"
#include "SidebarFixture.h"
#include "SidebarModel.h"
#include "StoreFixtures.h"
#include "SyncStatus.h"
#include "Timestamp.h"

#include <QSignalSpy>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using Phase = SyncStatus::Phase;

namespace {

// A browser sign-in that waits until the test lets it end with `outcome`.
QCoro::Task<OAuthToken> browserAfter(std::shared_ptr<Completion> gate, OAuthError outcome)
{
    // Suspends until the gate next emits done, so the sign-in stays pending, and its row stays
    // working, until the test calls finish().
    co_await qCoro(gate.get(), &Completion::done);
    // The thrown error becomes the sign-in's failure.
    throw outcome;
}

} // namespace

// The sign-in row's browser sign-in and the service-status lines, without a window.
class tst_SignInAndStatus : public QObject {
    Q_OBJECT

    struct Browser {
        // Each call of the hook copies this pointer, so replacing it affects only sign-ins started
        // afterwards.
        std::shared_ptr<Completion> gate = std::make_shared<Completion>();
        int calls = 0;
        // A cancellation by default, the case the sign-in row test expects to end without a toast.
        OAuthError outcome = OAuthError::cancelled();
    };

    // acct-1 as a Gmail account whose sign-in must be renewed; the browser waits for `browser`.
    static void needsBrowser(MailStore &store, const std::shared_ptr<Browser> &browser)
    {
        QList<Account> accounts = store.accounts();
        accounts.first().provider = ProviderKind::gmail;
        accounts.first().auth = AuthKind::oauth2;
        store.setAccounts(accounts);
        // The sidebar's signIn:acct-1 row is offered for the account listed here.
        store.syncProgress().setAccountsNeedingSignIn({u"acct-1"_qs});
        // The hook ignores the provider, the optional string and the stop token; it holds the
        // Browser by shared pointer, so the record stays alive even when the model is destroyed
        // first.
        store.accountDirectory().setBrowserSignIn([browser](OAuthProvider, std::optional<QString>, std::stop_token) {
            ++browser->calls;
            return browserAfter(browser->gate, browser->outcome);
        });
    }

private slots:
    void signInRow_data()
    {
        // No refusal: the browser was cancelled.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cancelled in the browser: no toast") << QString();
        QTest::newRow("refused: its sentence for six seconds")
            << u"You signed in as a@b.example, not noor@fixture.example."_qs;
    }
    void signInRow()
    {
        QFETCH(QString, refusal);
        const QString toast = refusal;
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        auto browser = std::make_shared<Browser>();
        // An empty refusal picks a cancellation, any text a denial carrying that text as its
        // sentence.
        browser->outcome = refusal.isEmpty() ? OAuthError::cancelled() : OAuthError::denied(refusal);
        needsBrowser(store, browser);
        // Clears any toast already in the store so the checks below see only what this sign-in
        // shows.
        store.toastSlot().set(std::nullopt);
        SidebarModel model(store, false);
        // The row is waited for with QTRY rather than checked once.
        QTRY_VERIFY(model.rows()->row(u"signIn:acct-1"_qs));
        QVERIFY(!model.rows()->row(u"signIn:acct-1"_qs)->working);

        // A second click while the browser is open starts nothing.
        model.signIn(u"signIn:acct-1"_qs);
        // The second click lands while the first sign-in still awaits its gate, so the hook is not
        // called again and calls stays 1.
        model.signIn(u"signIn:acct-1"_qs);
        QCOMPARE(browser->calls, 1);
        QVERIFY(model.rows()->row(u"signIn:acct-1"_qs)->working);

        // Ending the browser throws the outcome; once the failure is handled the row stops
        // working.
        browser->gate->finish();
        QTRY_VERIFY(!model.rows()->row(u"signIn:acct-1"_qs)->working);
        // A failed sign-in leaves acct-1 on the list of accounts needing sign-in.
        QVERIFY(store.syncProgress().accountsNeedingSignIn().contains(u"acct-1"_qs));
        if (toast.isEmpty()) {
            QVERIFY(!store.toast());
        } else {
            QVERIFY(store.toast());
            QCOMPARE(store.toast()->message, toast);
            QCOMPARE(store.toast()->icon, u"alert-circle"_qs);
            // A refusal shows its own sentence with the alert icon, for 6 seconds.
            QCOMPARE(store.toast()->seconds, 6.0);
        }

        // After a failure the next click starts a new sign-in.
        browser->gate = std::make_shared<Completion>();
        model.signIn(u"signIn:acct-1"_qs);
        QCOMPARE(browser->calls, 2);
        browser->gate->finish();
        QTRY_VERIFY(!model.rows()->row(u"signIn:acct-1"_qs)->working);
    }

    // The model may go while the browser is open; the sign-in still ends and reports.
    void modelGoneDuringSignIn()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        auto browser = std::make_shared<Browser>();
        browser->outcome = OAuthError::denied(u"Refused."_qs);
        needsBrowser(store, browser);
        auto model = std::make_unique<SidebarModel>(store, false);
        QTRY_VERIFY(model->rows()->row(u"signIn:acct-1"_qs));
        model->signIn(u"signIn:acct-1"_qs);
        // The model is destroyed while the coroutine is suspended; the refusal toast still reaches
        // the store once the gate finishes.
        model.reset();
        browser->gate->finish();
        QTRY_VERIFY(store.toast() && store.toast()->message == u"Refused."_qs);
    }

    void passwordAccountOpensSettings()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        auto browser = std::make_shared<Browser>();
        needsBrowser(store, browser);
        QList<Account> accounts = store.accounts();
        // needsBrowser made the account OAuth; switching it to a password keeps it on the sign-in
        // list but changes what a click does.
        accounts.first().auth = AuthKind::password;
        store.setAccounts(accounts);
        SidebarModel model(store, false);
        QTRY_VERIFY(model.rows()->row(u"signIn:acct-1"_qs));
        QSignalSpy settings(&model, &SidebarModel::passwordRequested);
        // For a password account the click emits passwordRequested with the account id before
        // returning, never calls the browser hook and never marks the row working.
        model.signIn(u"signIn:acct-1"_qs);
        QCOMPARE(settings.size(), 1);
        QCOMPARE(settings.first().first().toString(), u"acct-1"_qs);
        QCOMPARE(browser->calls, 0);
        QVERIFY(!model.rows()->row(u"signIn:acct-1"_qs)->working);
    }

    void statusLines_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<int>("phase"); // -1: no sync state
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("dot");
        const QColor green(34, 197, 94), blue(63, 134, 247), amber(245, 158, 11);
        // A row gives whether the account is sample mail, the sync phase or -1 for none, an error
        // message, whether a last-updated time is set, the expected text and dot. Green covers
        // never updated, idle and offline; blue covers connecting and syncing; amber covers error.
        QTest::newRow("never updated") << false << -1 << QString() << false << u"Waiting"_qs << green;
        // 14:05 is written in US English as 2:05 PM after the middle dot.
        QTest::newRow("idle, updated at 14:05") << false << int(Phase::idle) << QString() << true
                                                << u"Up to date · 2:05 PM"_qs << green;
        QTest::newRow("connecting names the host, no space before the ellipsis")
            << false << int(Phase::connecting) << QString() << false << u"Connecting to imap.fixture.example…"_qs << blue;
        QTest::newRow("syncing") << false << int(Phase::syncing) << QString() << true << u"Checking for mail…"_qs << blue;
        QTest::newRow("error without a message") << false << int(Phase::error) << QString() << true
                                                 << u"Not answering"_qs << amber;
        // An error's message replaces the generic text outright.
        QTest::newRow("error with its message") << false << int(Phase::error) << u"Work: the server refused the password"_qs
                                                << true << u"Work: the server refused the password"_qs << amber;
        QTest::newRow("offline stays green") << false << int(Phase::offline) << QString() << true << u"Offline"_qs << green;
        // Sample mail wins over the syncing state this row also stores.
        QTest::newRow("sample account, whatever the store holds")
            << true << int(Phase::syncing) << QString() << true << u"Sample mail, nothing is fetched"_qs << blue;
    }
    void statusLines()
    {
        QFETCH(bool, sample);
        QFETCH(int, phase);
        QFETCH(QString, message);
        QFETCH(bool, updated);
        QFETCH(QString, text);
        QFETCH(QColor, dot);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QList<Account> accounts = store.accounts();
        accounts.first().isDemo = sample;
        store.setAccounts(accounts);
        // A negative phase leaves the store with no sync state for acct-1.
        if (phase >= 0)
            store.syncProgress().setSyncState(
                {{u"acct-1"_qs, {Phase(phase), message.isEmpty() ? std::nullopt : std::optional(message), false}}});
        if (updated)
            store.syncProgress().setLastUpdated(
                {{u"acct-1"_qs, Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(14, 5)))}});
        // The locale is fixed so the time format does not depend on the machine running the test.
        const QList<ServiceStatus::Line> lines = ServiceStatus::lines(store, QLocale(QLocale::English, QLocale::UnitedStates));
        // One line per account; the fixture's single account is named Work.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().name, u"Work"_qs);
        // Newer locale data puts a narrow no-break space before "PM".
        QCOMPARE(QString(lines.first().text).replace(QChar(0x202F), u' '), text);
        QCOMPARE(lines.first().dot, dot);
    }

    void noAccountsNoLines()
    {
        SidebarFixture fixture;
        fixture.store().setAccounts({});
        // With no accounts the list is empty; here lines is called without a locale.
        QVERIFY(ServiceStatus::lines(fixture.store()).isEmpty());
    }
};

QTEST_MAIN(tst_SignInAndStatus)
#include "tst_SignInAndStatus.moc"
