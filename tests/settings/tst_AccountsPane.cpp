/*
 * Tests the Accounts pane's controller and its QML view. The headless tests cover the static text
 * and control rules, the row maps built from the store, one sign-in renewal at a time with its
 * error line, keychain grants, and removal through a confirmation question. Later tests drive the
 * pane offscreen and take pictures of it. Pending stands in for both sign-in and keychain: init
 * routes the two SettingsController service hooks to coroutines that count their starts and wait
 * on Pending::settled. Each test therefore sets warning or failure and then calls settle to decide
 * how the waiting task ends.
 */
#include "Account.h"
#include "AccountsController.h"
#include "MailError.h"
#include "MailStore.h"
#include "OAuthError.h"
#include "QmlWarnings.h"
#include "SettingsViewFixture.h"
#include "SyncStatus.h"
#include "ViewGrab.h"

#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorosignal.h>


namespace {

// A sign-in or keychain read that waits until the test settles it.
class Pending : public QObject {
    Q_OBJECT
public:
    // Counts coroutine entries; a test compares it to see whether a call started a new task, e.g.
    // a second signInAgain leaves it at 1.
    int started = 0;
    // Renewals that ended, and those of them asked to stop by then.
    int ended = 0;
    int endedStopped = 0;
    // Returned by fakeRenewal when it ends without stop or failure; left empty, the renewal
    // succeeds with no warning.
    std::optional<QString> warning;
    // Rethrown by both coroutines once settled; nullptr lets them end normally.
    std::exception_ptr failure;
    // Resumes every coroutine then awaiting settled, renewal and keychain read alike, since both
    // wait on the same signal.
    void settle() { emit settled(); }
signals:
    void settled();
};

// Checks the stop token before failure and warning, so a requested stop always ends as
// MailError::cancelled even when a failure or warning was set.
QCoro::Task<std::optional<QString>> fakeRenewal(Pending *pending, std::stop_token stop)
{
    ++pending->started;
    // The coroutine keeps only the raw pointer across this suspension, so the Pending object must
    // outlive any waiting task.
    co_await qCoro(pending, &Pending::settled);
    ++pending->ended;
    if (stop.stop_requested()) {
        ++pending->endedStopped;
        throw MailError::cancelled();
    }
    if (pending->failure)
        std::rethrow_exception(pending->failure);
    co_return pending->warning;
}

// Same waiting scheme as fakeRenewal, but with no stop token and no result: only failure changes
// how it ends.
QCoro::Task<> secretRead(Pending *pending)
{
    ++pending->started;
    co_await qCoro(pending, &Pending::settled);
    if (pending->failure)
        std::rethrow_exception(pending->failure);
}

} // namespace

// The Accounts pane: the rows' texts and controls, the one sign-in task and its error line on a
// stand-in sign-in and keychain, removal only after "Remove", and the pane driven offscreen.
class tst_AccountsPane : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    // One directory for the whole test object; init opens a new store at the same subpath before
    // every test.
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
    // Persists across tests, which is why init resets its counters and outcome by hand.
    Pending m_pending;
    std::unique_ptr<SettingsController> m_frame;
    // The controller under test; it reaches the store and services only through the frame given to
    // setFrame.
    std::unique_ptr<AccountsController> m_rules;

    // A real OAuth account beside the sample ones.
    Account gmailAccount() const
    {
        // Copies the first stored account so every field it doesn't override stays valid; the
        // store must hold at least one account.
        Account account = m_store->accounts().constFirst();
        account.id = u"acc-gmail"_qs;
        account.email = u"ann@gmail.test"_qs;
        account.isDemo = false;
        account.auth = AuthKind::oauth2;
        account.provider = ProviderKind::gmail;
        return account;
    }
    QVariantMap row(const QString &id) const
    {
        // Linear search by the "id" key; an unknown id yields an empty map, whose values read as
        // empty strings and false.
        for (const QVariant &each : m_rules->rows()) {
            if (each.toMap().value(u"id"_qs) == id)
                return each.toMap();
        }
        return {};
    }

private slots:
    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        SettingsController::Services services;
        // Both hooks ignore their store and account arguments and hand back a task bound to
        // m_pending.
        services.signInAgain = [this](MailStore &, QString, std::stop_token stop) { return fakeRenewal(&m_pending, stop); };
        services.readSecret = [this](const Account &) { return secretRead(&m_pending); };
        m_frame = std::make_unique<SettingsController>(*m_store, services);
        m_rules = std::make_unique<AccountsController>();
        m_rules->setFrame(m_frame.get());
        // Cleared because the previous test's counts and outcome would otherwise carry over.
        m_pending.started = 0;
        m_pending.ended = 0;
        m_pending.endedStopped = 0;
        m_pending.warning.reset();
        m_pending.failure = nullptr;
    }
    void cleanup()
    {
        // Ends any task still waiting, then destroys rules, frame and store in the reverse of the
        // order init builds them.
        m_pending.settle();
        m_rules.reset();
        m_frame.reset();
        m_store.reset();
        QVERIFY_NO_QML_WARNINGS();
    }

    void signInKind_data()
    {
        // Password accounts are named by provider (Proton gets the bridge text, any other the app
        // password); OAuth names the company by provider, with a generic line for the rest.
        QTest::addColumn<AuthKind>("auth");
        QTest::addColumn<ProviderKind>("provider");
        QTest::addColumn<QString>("text");
        QTest::newRow("Proton") << AuthKind::password << ProviderKind::proton << u"Proton Mail Bridge"_qs;
        QTest::newRow("password") << AuthKind::password << ProviderKind::gmail << u"app password"_qs;
        QTest::newRow("Outlook") << AuthKind::oauth2 << ProviderKind::outlook << u"signed in with Microsoft"_qs;
        QTest::newRow("Microsoft 365") << AuthKind::oauth2 << ProviderKind::microsoft365 << u"signed in with Microsoft"_qs;
        QTest::newRow("Gmail") << AuthKind::oauth2 << ProviderKind::gmail << u"signed in with Google"_qs;
        QTest::newRow("other OAuth") << AuthKind::oauth2 << ProviderKind::imap << u"signed in with OAuth"_qs;
    }
    void signInKind()
    {
        QFETCH(AuthKind, auth);
        QFETCH(ProviderKind, provider);
        QFETCH(QString, text);
        QCOMPARE(AccountsController::signInKind(auth, provider), text);
    }

    // The keychain wins over a sign-out and over OAuth; a password account offers no sign-in.
    void attentionAndControl_data()
    {
        QTest::addColumn<bool>("keychain");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<AuthKind>("auth");
        QTest::addColumn<bool>("renewing");
        QTest::addColumn<QString>("attention");
        QTest::addColumn<QString>("control");
        const QString keychainLine = u"Mail sync needs access to your saved sign-in."_qs;
        const QString signedOutLine = u"Signed out: sign in again to get its mail."_qs;
        QTest::newRow("keychain over sign-out, OAuth")
            << true << true << AuthKind::oauth2 << false << keychainLine << u"keychain"_qs;
        QTest::newRow("keychain, password") << true << false << AuthKind::password << false << keychainLine << u"keychain"_qs;
        QTest::newRow("keychain while renewing") << true << false << AuthKind::oauth2 << true << keychainLine << u"keychain"_qs;
        QTest::newRow("signed out, OAuth") << false << true << AuthKind::oauth2 << false << signedOutLine << u"signIn"_qs;
        QTest::newRow("signed out, password") << false << true << AuthKind::password << false << signedOutLine << u"none"_qs;
        // With no keychain need and no sign-out there is no attention line, yet an OAuth renewal
        // still shows progress.
        QTest::newRow("renewing") << false << false << AuthKind::oauth2 << true << QString() << u"progress"_qs;
        QTest::newRow("fine, password") << false << false << AuthKind::password << false << QString() << u"none"_qs;
    }
    void attentionAndControl()
    {
        QFETCH(bool, keychain);
        QFETCH(bool, signedOut);
        QFETCH(AuthKind, auth);
        QFETCH(bool, renewing);
        QFETCH(QString, attention);
        QFETCH(QString, control);
        // attention depends only on keychain and sign-out, while control ignores sign-out; so
        // "signed out, password" gives the sign-out line but control "none".
        QCOMPARE(AccountsController::attention(keychain, signedOut), attention);
        QCOMPARE(AccountsController::controlName(AccountsController::control(keychain, auth, renewing)), control);
    }

    void rows()
    {
        QList<Account> accounts = m_store->accounts();
        accounts.append(gmailAccount());
        // The sample accounts come first and the Gmail copy last, which the "last" flags below
        // rely on.
        m_store->setAccounts(accounts);
        const QVariantList rows = m_rules->rows();
        QCOMPARE(rows.size(), accounts.size());
        const QVariantMap sample = rows.constFirst().toMap();
        // A sample row's line is its address plus " · sample" instead of a sign-in kind.
        QCOMPARE(sample.value(u"line"_qs).toString(), accounts.constFirst().email + u" · sample"_qs);
        QVERIFY(sample.value(u"sample"_qs).toBool());
        QVERIFY(!sample.value(u"last"_qs).toBool());
        const QVariantMap gmail = row(u"acc-gmail"_qs);
        QCOMPARE(gmail.value(u"line"_qs).toString(), u"ann@gmail.test · signed in with Google"_qs);
        QCOMPARE(gmail.value(u"control"_qs).toString(), u"signIn"_qs);
        QVERIFY(gmail.value(u"last"_qs).toBool());
    }

    // Each row: how the renewal ends, and the red line after it.
    void renewal_data()
    {
        // Codes 0 to 4 match the row tags in order: success, warning, failure, Cancel, and OAuth's
        // own cancellation.
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("error");
        QTest::newRow("success") << 0 << QString();
        QTest::newRow("success with a warning") << 1 << u"Sending could not be checked."_qs;
        QTest::newRow("failure") << 2 << u"The browser sign-in timed out."_qs;
        QTest::newRow("cancelled by Cancel") << 3 << QString();
        QTest::newRow("cancelled by the sign-in flow") << 4 << QString();
    }
    void renewal()
    {
        QFETCH(int, ending);
        QFETCH(QString, error);
        m_store->setAccounts(QList<Account>(m_store->accounts()) << gmailAccount());
        m_rules->signInAgain(u"acc-gmail"_qs);
        QCOMPARE(m_pending.started, 1);
        // True right after the call, because the coroutine runs synchronously up to its first
        // co_await.
        QVERIFY(m_rules->working());
        QCOMPARE(row(u"acc-gmail"_qs).value(u"control"_qs).toString(), u"progress"_qs);
        // A second start while one runs does nothing.
        m_rules->signInAgain(u"acc-gmail"_qs);
        QCOMPARE(m_pending.started, 1);
        // The outcome is set before settle because the coroutine reads it only after resuming.
        if (ending == 1)
            m_pending.warning = u"Sending could not be checked."_qs;
        if (ending == 2)
            m_pending.failure = std::make_exception_ptr(std::runtime_error("The browser sign-in timed out."));
        if (ending == 3) {
            // Only requests stop: the coroutine is still suspended, and on settle its stop check
            // throws MailError::cancelled, which must leave no error line.
            m_rules->cancel();
            // The progress stays until the task has ended.
            QVERIFY(m_rules->working());
        }
        // An OAuth cancellation arrives through the failure path and, like Cancel, must leave the
        // error empty.
        if (ending == 4)
            m_pending.failure = std::make_exception_ptr(OAuthError::cancelled());
        m_pending.settle();
        // QTRY waits, since the task's end may be handled through the event loop rather than
        // inside settle.
        QTRY_VERIFY(!m_rules->working());
        QCOMPARE(m_rules->error(), error);
        // The account is OAuth and no longer renewing, so its control returns to signIn whatever
        // the outcome.
        QCOMPARE(row(u"acc-gmail"_qs).value(u"control"_qs).toString(), u"signIn"_qs);
    }

    // A keychain grant reconnects the account only when it is still the one the user saw.
    void keychainGrant_data()
    {
        // Codes 0 to 3: nothing happens, the account is renamed, it is removed, or the keychain
        // read fails.
        QTest::addColumn<int>("meanwhile");
        QTest::addColumn<bool>("reconnected");
        QTest::addColumn<QString>("error");
        QTest::newRow("unchanged") << 0 << true << QString();
        QTest::newRow("changed meanwhile") << 1 << false << QString();
        QTest::newRow("removed meanwhile") << 2 << false << QString();
        QTest::newRow("refused") << 3 << false << u"Keyring access was refused."_qs;
    }
    void keychainGrant()
    {
        QFETCH(int, meanwhile);
        QFETCH(bool, reconnected);
        QFETCH(QString, error);
        const QString id = m_store->accounts().constFirst().id;
        QHash<QString, SyncStatus> states;
        // An error state flagged as needing keychain access, which makes the row's control
        // "keychain" below.
        states.insert(id, SyncStatus{SyncStatus::Phase::error, std::nullopt, true});
        m_store->syncProgress().setSyncState(states);
        QCOMPARE(row(id).value(u"control"_qs).toString(), u"keychain"_qs);
        // Starts secretRead; the store is changed while it waits, before settle.
        m_rules->authorizeKeychain(id);
        QVERIFY(m_rules->working());
        QList<Account> accounts = m_store->accounts();
        if (meanwhile == 1) {
            // A rename alone is enough for the grant not to reconnect.
            accounts.first().name = u"Renamed"_qs;
            m_store->setAccounts(accounts);
        }
        if (meanwhile == 2) {
            accounts.removeFirst();
            m_store->setAccounts(accounts);
        }
        if (meanwhile == 3)
            m_pending.failure = std::make_exception_ptr(std::runtime_error("Keyring access was refused."));
        m_pending.settle();
        QTRY_VERIFY(!m_rules->working());
        QCOMPARE(m_rules->error(), error);
        // Reconnection is read from the flag: reconnected means needsKeychainAccess was cleared.
        const bool stillNeeds = m_store->syncState().value(id).needsKeychainAccess;
        QCOMPARE(!stillNeeds, reconnected);
    }

    // Only "Remove" removes, and it removes the account the alert was opened for.
    void removal()
    {
        const QString first = m_store->accounts().constFirst().id;
        const qsizetype count = m_store->accounts().size();
        m_rules->askToRemove(first);
        QCOMPARE(m_rules->removalQuestion(), u"Remove "_qs + m_store->accounts().constFirst().email + u'?');
        // Dismissing clears the question and leaves every account in place.
        m_rules->dismissRemoval();
        QCOMPARE(m_store->accounts().size(), count);
        QVERIFY(m_rules->removalQuestion().isEmpty());
        m_rules->askToRemove(first);
        m_rules->confirmRemoval();
        QVERIFY(!m_store->account(first));
        // A second yes has nothing left to act on.
        m_rules->confirmRemoval();
        // The second confirm found no pending question, so exactly one account is gone.
        QCOMPARE(m_store->accounts().size(), count - 1);
    }

    // Leaving the pane cancels the running task; nothing is written when it ends.
    void leavingCancels()
    {
        m_store->setAccounts(QList<Account>(m_store->accounts()) << gmailAccount());
        const QList<Account> before = m_store->accounts();
        m_rules->signInAgain(u"acc-gmail"_qs);
        QCOMPARE(m_pending.started, 1);
        // Destroying the controller while the renewal waits must request stop on its token;
        // endedStopped checks that once the task resumes.
        m_rules.reset();
        m_pending.settle();
        QTRY_COMPARE(m_pending.ended, 1);
        QCOMPARE(m_pending.endedStopped, 1);
        // The accounts, compared field by field, stay as they were before the sign-in began.
        QCOMPARE(m_store->accounts(), before);
    }

    // The pane offscreen: "Remove" opens the alert, Escape and Cancel keep the account, Return
    // removes it; "Add Account…" raises the main window's sheet.
    void paneDriven()
    {
        SettingsViewFixture view;
        // A password account of its own: sample accounts offer no buttons.
        Account own = view.store().accounts().constFirst();
        own.id = u"acc-own"_qs;
        own.email = u"ann@example.test"_qs;
        own.isDemo = false;
        own.auth = AuthKind::password;
        own.provider = ProviderKind::imap;
        // The comment above says sample accounts offer no buttons, so the only "remove" item here
        // belongs to acc-own.
        view.store().setAccounts(QList<Account>{own} + view.store().accounts());
        QVERIFY(view.open(u"Accounts"_qs));
        const QString first = own.id;
        const qsizetype count = view.store().accounts().size();
        QVERIFY(view.click(u"remove"));
        QTRY_VERIFY(view.item(u"removeAlert")->isVisible());
        view.press(Qt::Key_Escape);
        QTRY_VERIFY(!view.item(u"removeAlert")->isVisible());
        // Escape closes the alert but not the settings window.
        QVERIFY(view.window().isVisible());
        QVERIFY(view.click(u"remove"));
        QTRY_VERIFY(view.item(u"removeAlert")->isVisible());
        QVERIFY(view.click(u"alertCancel"));
        QCOMPARE(view.store().accounts().size(), count);
        QVERIFY(view.click(u"remove"));
        QTRY_VERIFY(view.item(u"removeAlert")->isVisible());
        // Return confirms the open alert, as confirmRemoval does headless.
        view.press(Qt::Key_Return);
        QTRY_VERIFY(!view.store().account(first));
        QVERIFY(view.tabTo(u"addAccount"));
        // Focus reached by Tab must show the ring before Space activates the button.
        QVERIFY(view.ringShown());
        view.press(Qt::Key_Space);
        QVERIFY(view.store().windowState().showAddAccount());
        // Exactly one request to show the main window.
        QCOMPARE(view.mainWindowShown, 1);
    }

    void pictures_data()
    {
        // Adds the rows that supply the "dark" column fetched by pictures.
        addLooks();
    }
    void pictures()
    {
        QFETCH(bool, dark);
        SettingsViewFixture view;
        // Beside the samples: a signed-out Google account and a password account that needs keychain
        // access, each with its orange line and its buttons.
        Account google = view.store().accounts().constFirst();
        google.id = u"acc-google"_qs;
        google.name = u"Work"_qs;
        google.email = u"ann@gmail.test"_qs;
        google.isDemo = false;
        google.auth = AuthKind::oauth2;
        google.provider = ProviderKind::gmail;
        Account own = google;
        own.id = u"acc-own"_qs;
        own.name = u"Home"_qs;
        own.email = u"ann@example.test"_qs;
        own.auth = AuthKind::password;
        own.provider = ProviderKind::imap;
        view.store().setAccounts(QList<Account>{google, own} + view.store().accounts());
        // The Google account signed out gets the signIn button; the password account flagged below
        // gets the keychain button.
        view.store().syncProgress().setAccountsNeedingSignIn({google.id});
        SyncStatus locked;
        locked.needsKeychainAccess = true;
        view.store().syncProgress().setSyncState({{own.id, locked}});
        QVERIFY(view.open(u"Accounts"_qs, dark));
        const QImage picture = view.picture(u"accounts"_qs, dark);
        // "Remove" deletes: its label is drawn in the system red.
        const QQuickItem *remove = view.item(u"remove");
        QVERIFY(remove);
        // The button's bounds mapped to scene coordinates and rounded to whole pixels of the
        // grabbed picture.
        const QRect area = remove->mapRectToScene(QRectF(0, 0, remove->width(), remove->height())).toRect();
        // The expected red differs between the dark and light rows.
        const QColor red = dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
        bool redInk = false;
        for (int y = area.top(); y <= area.bottom() && !redInk; ++y) {
            for (int x = area.left(); x <= area.right() && !redInk; ++x)
                redInk = ViewGrab::near(picture.pixelColor(x, y), red, 24);
        }
        QVERIFY(redInk);
    }
};

// QTEST_MAIN builds the application and runs every slot, with init and cleanup around each test
// function and data row.
QTEST_MAIN(tst_AccountsPane)
#include "tst_AccountsPane.moc"
