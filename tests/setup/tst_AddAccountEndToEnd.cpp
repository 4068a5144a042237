/*
 * Drives the add-account controller end to end with its standard services, over a real mail store
 * kept in a fresh temporary directory and against the loopback IMAP and SMTP peers. Each data row
 * fills the Any IMAP password form, submits it, waits for the controller to stop working, and then
 * checks the error text, the pane and whether the sheet asked to be dismissed. For rows that
 * should store an account, it also checks the one non-demo account and reads the password back
 * from the keychain. The peers start once for all rows, while the keychain backend, the directory
 * and the store are rebuilt for each row.
 */
#include "AddAccountController.h"
#include "AddAccountServices.h"
#include "Keychain.h"
#include "LoopbackPeers.h"
#include "MailStore.h"
#include "RunTask.h"
#include "SecretServiceBackend.h"
#include "SyncEngine.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The form adds an Any IMAP account through the real store against Dovecot and the SMTP sink on
// loopback, with the password landing in a private Secret Service.
class tst_AddAccountEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addsThroughTheForm_data();
    void addsThroughTheForm();

private:
    DovecotPeer imap;
    SmtpSink smtp;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<MailStore> m_store;
};

void tst_AddAccountEndToEnd::initTestCase()
{
    // Only ever against a private keyring: never the user's own.
    if (qgetenv("WRENFIELD_SECRET_SERVICE") != "private") {
        // Under CI a missing private keyring is a failure rather than a skip, so a pipeline that
        // was set up wrongly cannot pass quietly.
        if (qgetenv("CI") == "true")
            QFAIL("needs peers/with-secret-service.sh (a private bus and keyring)");
        QSKIP("runs only under peers/with-secret-service.sh (a private bus and keyring)");
    }
    // The peers are started once here and shared by every data row, so rows must not depend on
    // server state left by an earlier row.
    WRENFIELD_REQUIRE_PEER(imap.start(false));
    WRENFIELD_REQUIRE_PEER(smtp.start());
}

void tst_AddAccountEndToEnd::init()
{
    // Each row gets its own keychain backend and test reset, then a new store in a new directory,
    // so accounts and secrets from one row cannot be counted in the next.
    Keychain::setBackend(std::make_shared<SecretServiceBackend>());
    Keychain::resetForTesting();
    m_root = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_root->path());
    // The account directory checks new accounts with the sync engine's own account test, so a
    // submit really connects to the loopback peers.
    m_store->accountDirectory().setTester(&SyncEngine::testAccount);
}

void tst_AddAccountEndToEnd::cleanup()
{
    // The store is destroyed before the temporary directory it lives in is removed.
    m_store.reset();
    m_root.reset();
}

void tst_AddAccountEndToEnd::addsThroughTheForm_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("stored");

    // A good password ends on the form pane with an empty error and one stored account.
    QTest::newRow("right password: stored, sheet closes") << "alice" << "alice-pw-1" << "form" << "" << true;
    // The sink has no such user: sending cannot be verified, the account is in all the same.
    QTest::newRow("sink refuses AUTH: done with a warning") << "carol" << u"pässwörd-3"_qs << "warning" << ""
                                                             << true;
    // The IMAP server's refusal text reaches the sheet unchanged, and no account is written.
    QTest::newRow("wrong password: the server's sentence, nothing stored")
        << "alice" << "invented-wrong-pw" << "form" << "Authentication failed." << false;
}

void tst_AddAccountEndToEnd::addsThroughTheForm()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, pane);
    QFETCH(QString, error);
    QFETCH(bool, stored);

    AddAccountController sheet(AddAccountServices::standard(*m_store));
    QSignalSpy closed(&sheet, &AddAccountController::dismissRequested);
    sheet.shown();
    sheet.choose(ProviderKind::imap, AddAccountController::Mode::password);
    sheet.setImapHost(u"127.0.0.1"_qs);
    sheet.setImapPort(QString::number(imap.imapsPort));
    sheet.setSmtpHost(u"127.0.0.1"_qs);
    sheet.setSmtpPort(QString::number(smtp.starttlsPort));
    sheet.setSmtpSec(Security::starttls);
    sheet.setEmail(user + u"@example.test"_qs);
    sheet.setUsername(user);
    sheet.setPassword(password);
    QVERIFY(sheet.canSubmitPassword());
    sheet.signInWithPassword();
    // Sign-in runs asynchronously, so the sheet is busy right after submitting and the result is
    // polled for up to 60 seconds.
    QVERIFY(sheet.working());
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.working(), 60000);

    QCOMPARE(sheet.errorText(), error);
    QCOMPARE(sheet.pane(), pane);
    // Only a clean add that stays on the form dismisses the sheet; the warning pane keeps it open,
    // and a failure never dismisses it.
    QCOMPARE(closed.count(), stored && pane == u"form" ? 1 : 0);
    if (pane == u"warning")
        QVERIFY(sheet.warningText().startsWith(u"Incoming mail connected. Sending couldn’t be verified: "_qs));

    QList<Account> real;
    // Any demo accounts the store lists are ignored, so only the account added by the form is
    // counted.
    for (const Account &each : m_store->accounts()) {
        if (!each.isDemo)
            real.append(each);
    }
    QCOMPARE(real.size(), stored ? 1 : 0);
    if (!stored)
        return;
    const Account &added = real.first();
    QCOMPARE(added.email, user + u"@example.test"_qs);
    QCOMPARE(added.username, user);
    // The keychain is reset again before the read, so the password comes back through a fresh
    // keychain state rather than whatever the add left behind.
    Keychain::resetForTesting();
    const std::optional<QString> secret =
        TestSupport::run(Keychain::read(u"password:"_qs + added.id, Keychain::appService(), false));
    QCOMPARE(secret, std::optional(password));
}

QTEST_GUILESS_MAIN(tst_AddAccountEndToEnd)
#include "tst_AddAccountEndToEnd.moc"
