/*
 * Tests the account lifecycle against a local Dovecot and SMTP sink. Each test gets a fresh
 * in-memory keychain and a store rooted in its own temporary directory; that store's account
 * directory checks new accounts with SyncEngine::testAccount and builds engines with
 * SyncEngine::make. Tests add accounts through the store and wait on the engine's state and the
 * store's folder list. After a removal they check the files under the root and the keychain entry.
 * Engines dropped from the roster by removal are kept in m_seen, so cleanup stops and waits on
 * them together with the roster's own before destroying the store and then the directory.
 */
#include "Keychain.h"
#include "LoopbackPeers.h"
#include "MailError.h"
#include "MailStore.h"
#include "MemoryKeychainBackend.h"
#include "Persistence.h"
#include "RunTask.h"
#include "SyncEngine.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

// Accounts added with the real connection test against Dovecot and the SMTP sink, synchronised by
// their own engine with the password the keychain got, then removed without a trace.
class tst_SyncAccounts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addingWithAPassword_data();
    void addingWithAPassword();
    void removingLeavesNothing();
    void removingWhilePrefetchingLeavesNothing();

private:
    Account account(const QString &user) const;
    // Every file under the data root whose path names the account or one of `keys` (its downloads).
    QStringList filesOf(const QString &accountID, const QStringList &keys = {}) const;

    DovecotPeer imap;
    SmtpSink smtp;
    std::shared_ptr<MemoryKeychainBackend> m_keychain;
    std::unique_ptr<QTemporaryDir> m_root;
    // Built on m_root's path, so cleanup resets it before m_root.
    std::unique_ptr<MailStore> m_store;
    // Engines the store no longer holds, waited for before the store goes.
    QList<std::shared_ptr<SyncEngine>> m_seen;
};

// Started once for the whole case; init replaces only the keychain, the directory and the store
// for each test.
void tst_SyncAccounts::initTestCase()
{
    WRENFIELD_REQUIRE_PEER(imap.start(false));
    WRENFIELD_REQUIRE_PEER(smtp.start());
}

void tst_SyncAccounts::init()
{
    m_keychain = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(m_keychain);
    Keychain::resetForTesting();
    m_root = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_root->path());
    // With these two, the store runs real engines and addAccount makes a real connection test
    // before anything is installed.
    m_store->setEngineFactory(&SyncEngine::make);
    m_store->accountDirectory().setTester(&SyncEngine::testAccount);
}

void tst_SyncAccounts::cleanup()
{
    for (const auto &engine : m_store->engineRoster().engines())
        m_seen.append(std::static_pointer_cast<SyncEngine>(engine));
    for (const auto &engine : std::as_const(m_seen)) {
        engine->stop();
        // Passes, prefetches and backfills end on their own after stop; the store must outlive them.
        const bool quiet = QTest::qWaitFor(
            [&] { return engine->actionsIdle() && !engine->syncing() && !engine->prefetching() && !engine->backfilling(); },
            60000);
        if (!quiet)
            qWarning("an engine did not settle");
    }
    m_seen.clear();
    // The store is destroyed before the temporary directory, because destroying the directory
    // deletes the whole tree under it.
    m_store.reset();
    m_root.reset();
}

Account tst_SyncAccounts::account(const QString &user) const
{
    Account value;
    // For user alice this gives acct-alice, the id behind the keychain key password:acct-alice and
    // the filesOf searches.
    value.id = u"acct-"_qs + user;
    value.name = u"Test"_qs;
    value.email = user + u"@example.test"_qs;
    value.username = user;
    value.imap = ServerConfig{u"127.0.0.1"_qs, imap.imapsPort, Security::tls};
    value.smtp = ServerConfig{u"127.0.0.1"_qs, smtp.starttlsPort, Security::starttls};
    return value;
}

QStringList tst_SyncAccounts::filesOf(const QString &accountID, const QStringList &keys) const
{
    QStringList found;
    // Directories count too, so an account folder left empty still shows up.
    QDirIterator files(m_root->path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // These are plain substring tests; with keys empty, any_of is false and only the account
        // id decides.
        const bool download = std::any_of(keys.cbegin(), keys.cend(), [&](const QString &key) { return path.contains(key); });
        if (path.contains(accountID) || download)
            found.append(path);
    }
    return found;
}

void tst_SyncAccounts::addingWithAPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");

    QTest::newRow("right password: tested, stored, synchronised") << u"alice-pw-1"_qs << QString();
    // The error column holds the exact errorDescription the add must throw; an empty string means
    // the add must succeed.
    QTest::newRow("wrong password: refused, nothing installed")
        << u"invented-wrong-pw"_qs << u"Authentication failed."_qs;
}

void tst_SyncAccounts::addingWithAPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, error);

    QString thrown;
    std::optional<QString> notice;
    try {
        notice = TestSupport::run(m_store->accountDirectory().addAccount(account(u"alice"_qs), password));
    } catch (const MailError &e) {
        thrown = e.errorDescription();
    }

    QCOMPARE(thrown, error);
    Keychain::resetForTesting();
    const std::optional<QString> stored =
        TestSupport::run(Keychain::read(u"password:acct-alice"_qs, Keychain::appService(), false));
    // A refused add must leave no account, no engine and no stored password, and the store must
    // stay in demo mode.
    if (!error.isEmpty()) {
        QVERIFY(!m_store->account(u"acct-alice"_qs));
        QVERIFY(m_store->engineRoster().engines().isEmpty());
        QVERIFY(!stored);
        QVERIFY(m_store->settings().demoMode);
        return;
    }
    // A successful add's task yields an empty optional.
    QVERIFY(!notice);
    QCOMPARE(stored, std::optional<QString>(password));
    QVERIFY(m_store->account(u"acct-alice"_qs));
    QVERIFY(!m_store->settings().demoMode);
    // The engine signs in with what the keychain holds and lists the account's folders.
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->folders().value(u"acct-alice"_qs).isEmpty(), 30000);
}

void tst_SyncAccounts::removingLeavesNothing()
{
    TestSupport::run(m_store->accountDirectory().addAccount(account(u"bob"_qs), u"bob-pw-2"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->folders().value(u"acct-bob"_qs).isEmpty(), 30000);
    const std::shared_ptr<SyncEngine> engine =
        std::static_pointer_cast<SyncEngine>(m_store->engineRoster().engines().value(u"acct-bob"_qs));
    QVERIFY(engine);
    // Removal takes the engine out of the roster, so it is kept here for cleanup to stop and wait
    // on.
    m_seen.append(engine);
    QTRY_VERIFY_WITH_TIMEOUT(!engine->syncing() && engine->idleReady(), 30000);
    // Saving and flushing first puts the account's files on disk, so the empty result after
    // removal shows they were deleted rather than never written.
    m_store->saveNow();
    m_store->persistence().flush();
    // The keys of the account's messages name its downloads, whose paths need not contain the
    // account id; they are gathered while the store still lists those messages.
    QStringList keys;
    for (const MessageSummary &message : m_store->messages()) {
        if (message.accountID == u"acct-bob")
            keys.append(Persistence::key(message.id));
    }
    QVERIFY(!filesOf(u"acct-bob"_qs).isEmpty());

    m_store->removeAccount(u"acct-bob"_qs);

    QVERIFY(m_store->engineRoster().engines().isEmpty());
    // Its IDLE watch ends with it.
    QTRY_VERIFY_WITH_TIMEOUT(!engine->idleReady() && !engine->syncing(), 10000);
    // Flushing lets queued persistence work reach the disk before the tree is walked.
    m_store->persistence().flush();
    QCOMPARE(filesOf(u"acct-bob"_qs, keys), QStringList());
    Keychain::resetForTesting();
    QVERIFY(!TestSupport::run(Keychain::read(u"password:acct-bob"_qs, Keychain::appService(), false)));
}

// The account goes while its engine prefetches: the slices after it are not fetched, and the files a
// body on its way wrote go with the rest.
void tst_SyncAccounts::removingWhilePrefetchingLeavesNothing()
{
    // Recent mail with an attachment each, several prefetch slices of it.
    const QByteArray date = QDateTime::currentDateTimeUtc().addSecs(-600).toString(Qt::RFC2822Date).toLatin1();
    // Sixty messages with 300000 bytes each before base64 (400000 after) give the prefetch several
    // slices; dating them ten minutes back keeps them recent.
    for (int i = 0; i < 60; ++i) {
        const QByteArray raw = "From: a@example.test\r\nTo: carol@example.test\r\nDate: " + date + "\r\nSubject: file "
            + QByteArray::number(i) + "\r\nMessage-ID: <file" + QByteArray::number(i) + "@example.test>\r\n"
            "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
            "see the file\r\n--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
            "filename=\"f.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + QByteArray(300'000, char('a' + i % 26)).toBase64() + "\r\n--b--\r\n";
        // doveadm save must exit with 0 for every message.
        QCOMPARE(imap.doveadm({u"save"_qs, u"-u"_qs, u"carol"_qs, u"-m"_qs, u"INBOX"_qs}, raw), 0);
    }
    TestSupport::run(m_store->accountDirectory().addAccount(account(u"carol"_qs), u"pässwörd-3"_qs));
    const std::shared_ptr<SyncEngine> engine =
        std::static_pointer_cast<SyncEngine>(m_store->engineRoster().engines().value(u"acct-carol"_qs));
    QVERIFY(engine);
    m_seen.append(engine);
    const QDir attachments(m_root->path() + u"/Attachments"_qs);
    // Waiting until a prefetch runs and Attachments holds a directory means at least one body has
    // been written when the account goes.
    QTRY_VERIFY_WITH_TIMEOUT(engine->prefetching() && !attachments.isEmpty(QDir::Dirs | QDir::NoDotAndDotDot), 60000);
    QStringList keys;
    for (const MessageSummary &message : m_store->messages())
        if (message.accountID == u"acct-carol")
            keys.append(Persistence::key(message.id));

    m_store->removeAccount(u"acct-carol"_qs);

    // The files are checked only once the prefetch has ended, so the check sees what is left after
    // nothing more is fetched.
    QTRY_VERIFY_WITH_TIMEOUT(!engine->prefetching(), 60000);
    m_store->persistence().flush();
    QCOMPARE(filesOf(u"acct-carol"_qs, keys), QStringList());
}

// Runs the slots under a QCoreApplication without a GUI; the moc include supplies the meta-object
// for the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(tst_SyncAccounts)
#include "tst_SyncAccounts.moc"
