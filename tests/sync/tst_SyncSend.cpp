/*
 * Tests SyncEngine's sending path against a Dovecot IMAP server and an SMTP sink: envelope
 * recipients, delivery and filing of the Sent copy per provider, refusals before anything is
 * delivered, renewal of OAuth tokens, the new-account connection test, an outbox retry after a
 * silent server and removal of the draft a sent message replaces. Each test builds a Fixture,
 * whose engine factory hands every SyncEngine a secret callback that records each request's force
 * flag and answers the stored or renewed secret. Results are read back from the sink's spool and
 * recipient lists and, through doveadm, from the Dovecot mailboxes. The Fixture's destructor stops
 * the engine and waits for its pass and sign-out to end before the store goes away.
 */
#include "LoopbackPeers.h"
#include "MailError.h"
#include "MailStore.h"
#include "RunTask.h"
#include "StopToken.h"
#include "SyncEngine.h"
#include "TestSupport.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the fixture's secret source was asked, in order: false for a stored secret, true for a renewal.
struct SecretCalls {
    // One entry per secret request, in the order the engine made them.
    QList<bool> forced;
};

// Answers the given secret at once, with no dialogue.
QCoro::Task<QString> givenSecret(QString secret)
{
    co_return secret;
}

// An address with an empty display name.
MailAddress address(const QString &email)
{
    return MailAddress{QString(), email};
}

// One store on a private root with one account whose IMAP side is a Dovecot and whose SMTP side is
// the aiosmtpd sink; the secret source answers `stored` first and `renewed` after a forced renewal.
struct Fixture {
    Fixture(const DovecotPeer &imap, const SmtpSink &smtp, ProviderKind provider, AuthKind auth, QString stored,
            QString renewed)
        : store(root.path())
    {
        // IMAP over implicit TLS on the Dovecot, SMTP over STARTTLS on the sink; tests that need
        // another SMTP port replace the account afterwards.
        Account account;
        account.id = u"acc-send"_qs;
        account.name = u"Sender"_qs;
        account.email = u"alice@example.test"_qs;
        account.provider = provider;
        account.auth = auth;
        account.imap = ServerConfig{u"127.0.0.1"_qs, imap.imapsPort, Security::tls};
        account.smtp = ServerConfig{u"127.0.0.1"_qs, smtp.starttlsPort, Security::starttls};
        account.username = u"alice"_qs;
        store.setAccounts({account});
        // The only folder the account starts with; it gives filing its target, and a Drafts folder
        // is added only by replacedDraftDeleted.
        Folder sent;
        sent.accountID = account.id;
        sent.rawPath = u"Sent"_qs;
        sent.path = u"Sent"_qs;
        sent.role = FolderRole::sent;
        store.setFolders({{account.id, {sent}}});
        // The lambdas capture this shared_ptr rather than this, so every engine the factory makes
        // writes to the same record the test reads through calls.
        auto shared = calls;
        store.setEngineFactory([shared, stored, renewed](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
            return std::make_shared<SyncEngine>(id, s, [shared, stored, renewed](Account, bool force) {
                shared->forced.append(force);
                return givenSecret(force ? renewed : stored);
            });
        });
        // The factory only makes SyncEngine objects, so the static cast holds.
        engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(account.id));
    }
    ~Fixture()
    {
        engine->stop();
        // The pass that sending starts holds the engine; the store must outlive it.
        if (!QTest::qWaitFor([this] { return !engine->syncing() && !engine->prefetching(); }, 60000))
            qWarning("the pass after sending did not end");
        // A frame still waiting for its LOGOUT answer at exit is a leak to the checker.
        if (!QTest::qWaitFor([this] { return !engine->closing(); }, 30000))
            qWarning("a sign-out did not end");
    }

    // A plain one-recipient message; tests overwrite fields as needed.
    OutgoingMessage message() const
    {
        OutgoingMessage m;
        m.accountID = u"acc-send"_qs;
        m.from = address(u"alice@example.test"_qs);
        m.to = {address(u"bob@example.test"_qs)};
        m.subject = u"Wrenfield send test"_qs;
        m.text = u"Hello"_qs;
        return m;
    }

    QTemporaryDir root;
    MailStore store;
    std::shared_ptr<SecretCalls> calls = std::make_shared<SecretCalls>();
    std::shared_ptr<SyncEngine> engine;
};

// Empty text when nothing failed, so a test can compare against an empty expected error.
QString errorText(std::exception_ptr error)
{
    return error ? describe(error) : QString();
}

} // namespace

// Sending over the aiosmtpd sink and filing the Sent copy in Dovecot.
class tst_SyncSend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void envelopeRecipients_data();
    void envelopeRecipients();
    void sentAndFiled_data();
    void sentAndFiled();
    void refusedBeforeDelivery_data();
    void refusedBeforeDelivery();
    void tokenRenewal_data();
    void tokenRenewal();
    void accountTest_data();
    void accountTest();
    void silentServerSentWhenItAnswers();
    void replacedDraftDeleted_data();
    void replacedDraftDeleted();

private:
    // The flags of each Sent message whose Message-ID is `id`, as doveadm prints them.
    QStringList sentCopies(const QString &id);

    // Used by most tests; started without a rawlog.
    DovecotPeer imap;
    // Keeps a rawlog of what clients sent, where the account test's sign-out shows.
    DovecotPeer logged;
    // Collects each delivered message's bytes in its spool and each delivery's envelope
    // recipients.
    SmtpSink smtp;
};

// All three servers are started once for the whole class, so spools and mailboxes carry over
// between tests.
void tst_SyncSend::initTestCase()
{
    WRENFIELD_REQUIRE_PEER(imap.start(false));
    WRENFIELD_REQUIRE_PEER(logged.start(true));
    WRENFIELD_REQUIRE_PEER(smtp.start());
}

void tst_SyncSend::cleanupTestCase()
{
    imap.stop();
    logged.stop();
    smtp.stop();
}

// Each copy is one output line after the header line, holding that copy's flags.
QStringList tst_SyncSend::sentCopies(const QString &id)
{
    QByteArray out;
    imap.doveadm({u"-f"_qs, u"tab"_qs, u"fetch"_qs, u"-u"_qs, u"alice"_qs, u"flags"_qs, u"mailbox"_qs, u"Sent"_qs,
                  u"header"_qs, u"Message-ID"_qs, id},
                 {}, &out);
    QStringList flags;
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            flags.append(QString::fromUtf8(lines[i]));
    return flags;
}

// Expected order is to, cc, bcc; a repeat differing only in case is dropped in favour of its first
// spelling, and empty or blank entries go.
void tst_SyncSend::envelopeRecipients_data()
{
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QStringList>("bcc");
    QTest::addColumn<QStringList>("envelope");
    QTest::newRow("to, cc, bcc in that order") << QStringList{u"a@x.test"_qs} << QStringList{u"b@x.test"_qs}
                                               << QStringList{u"c@x.test"_qs}
                                               << QStringList{u"a@x.test"_qs, u"b@x.test"_qs, u"c@x.test"_qs};
    QTest::newRow("repeat in other case: first kept")
        << QStringList{u"Bob@X.test"_qs, u"a@x.test"_qs} << QStringList{u"bob@x.test"_qs} << QStringList{u"A@X.TEST"_qs}
        << QStringList{u"Bob@X.test"_qs, u"a@x.test"_qs};
    QTest::newRow("empty and blank entries left out") << QStringList{QString(), u"a@x.test"_qs} << QStringList{u"  "_qs}
                                                      << QStringList{} << QStringList{u"a@x.test"_qs};
    QTest::newRow("nothing left") << QStringList{QString()} << QStringList{} << QStringList{} << QStringList{};
}

void tst_SyncSend::envelopeRecipients()
{
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    QFETCH(QStringList, bcc);
    QFETCH(QStringList, envelope);
    OutgoingMessage m;
    for (const QString &e : to)
        m.to.append(address(e));
    for (const QString &e : cc)
        m.cc.append(address(e));
    for (const QString &e : bcc)
        m.bcc.append(address(e));
    QCOMPARE(SyncEngine::envelopeRecipients(m), envelope);
}

// filed says whether a Sent copy is expected in Dovecot; queuedID, when set, is the Message-ID
// fixed before sending.
void tst_SyncSend::sentAndFiled_data()
{
    QTest::addColumn<ProviderKind>("provider");
    QTest::addColumn<QString>("queuedID");
    QTest::addColumn<bool>("filed");
    QTest::newRow("other IMAP: Sent copy, read") << ProviderKind::imap << QString() << true;
    QTest::newRow("Fastmail: Sent copy, read") << ProviderKind::fastmail << QString() << true;
    QTest::newRow("Gmail: provider files it") << ProviderKind::gmail << QString() << false;
    QTest::newRow("Outlook: provider files it") << ProviderKind::outlook << QString() << false;
    QTest::newRow("id fixed at queueing is the one sent") << ProviderKind::imap << u"<queued-7@example.test>"_qs << true;
}

void tst_SyncSend::sentAndFiled()
{
    QFETCH(ProviderKind, provider);
    QFETCH(QString, queuedID);
    QFETCH(bool, filed);
    // No renewed secret, as password sign-in never asks for one here.
    Fixture f(imap, smtp, provider, AuthKind::password, u"alice-pw-1"_qs, QString());
    OutgoingMessage m = f.message();
    // Envelope worked through: bob kept, empty dropped, BOB repeat dropped, carol kept, dave kept,
    // Carol repeat dropped, giving bob, carol, dave as checked below.
    m.to = {address(u"bob@example.test"_qs), address(QString())};
    m.cc = {address(u"BOB@example.test"_qs), address(u"carol@example.test"_qs)};
    m.bcc = {address(u"dave@example.test"_qs), address(u"Carol@Example.test"_qs)};
    if (!queuedID.isEmpty())
        m.messageID = queuedID;
    // A real file in the fixture's root, so the attachment is read from disk.
    QFile file(f.root.path() + u"/notes.txt"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("attached bytes\n");
    file.close();
    Attachment attachment;
    attachment.filename = u"notes.txt"_qs;
    attachment.mimeType = u"text/plain"_qs;
    attachment.localPath = file.fileName();
    m.attachments = {attachment};

    // The sink's spool is shared by all tests, so counts are taken relative to this.
    const qsizetype before = smtp.spool().size();
    QString id = TestSupport::run(f.engine->send(m));
    if (!queuedID.isEmpty())
        QCOMPARE(id, u"queued-7@example.test"_qs);
    // A delivery retried after a crash must not go out under a second id.
    if (!queuedID.isEmpty())
        QCOMPARE(TestSupport::run(f.engine->send(m)), id);

    const QList<QByteArray> spool = smtp.spool();
    // Two deliveries in the queued row, from the repeated send above.
    QCOMPARE(spool.size(), before + (queuedID.isEmpty() ? 1 : 2));
    const QByteArray sent = spool[before];
    QVERIFY2(sent.contains("\r\nMessage-ID: <" + id.toUtf8() + ">\r\n"), sent.left(600).constData());
    // Lower-cased so a Bcc header in any case is caught.
    QVERIFY(!sent.toLower().contains("\r\nbcc:"));
    QVERIFY(sent.contains("notes.txt"));
    QCOMPARE(smtp.recipients()[before], (QStringList{u"bob@example.test"_qs, u"carol@example.test"_qs,
                                                     u"dave@example.test"_qs}));

    const QStringList copies = sentCopies(id);
    if (!filed) {
        QCOMPARE(copies, QStringList());
        return;
    }
    // One copy per delivery, each marked read.
    QCOMPARE(copies.size(), queuedID.isEmpty() ? 1 : 2);
    for (const QString &flags : copies)
        QVERIFY2(flags.contains(u"\\Seen"_qs), qPrintable(flags));
}

// attachmentPath "-" means an attachment with no local path, a name means a file that does not
// exist under the root, and empty means no attachment.
void tst_SyncSend::refusedBeforeDelivery_data()
{
    QTest::addColumn<QString>("attachmentPath");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QString>("error");
    const QString readAgain = u"Couldn’t read the attachment “report.pdf”. Attach it again or remove it."_qs;
    QTest::newRow("attachment without a file") << u"-"_qs << QStringList{u"bob@example.test"_qs} << readAgain;
    QTest::newRow("attachment file removed") << u"gone.pdf"_qs << QStringList{u"bob@example.test"_qs} << readAgain;
    QTest::newRow("one recipient refused")
        << QString() << QStringList{u"bob@example.test"_qs, u"nobody@example.test"_qs}
        << u"Couldn’t add nobody@example.test: 550 5.1.1 <nobody@example.test>: Recipient address rejected"_qs;
    QTest::newRow("no recipient left") << QString() << QStringList{QString()}
                                       << u"Add valid recipient addresses before sending."_qs;
}

void tst_SyncSend::refusedBeforeDelivery()
{
    QFETCH(QString, attachmentPath);
    QFETCH(QStringList, to);
    QFETCH(QString, error);
    Fixture f(imap, smtp, ProviderKind::imap, AuthKind::password, u"alice-pw-1"_qs, QString());
    OutgoingMessage m = f.message();
    // A Message-ID unique to this run, so sentCopies cannot find copies left by earlier rows on
    // the same Dovecot.
    m.messageID = u"refused-"_qs + QString::number(QDateTime::currentMSecsSinceEpoch()) + u"@example.test"_qs;
    m.to.clear();
    for (const QString &e : to)
        m.to.append(address(e));
    if (!attachmentPath.isEmpty()) {
        Attachment attachment;
        attachment.filename = u"report.pdf"_qs;
        if (attachmentPath != u"-")
            attachment.localPath = f.root.path() + u'/' + attachmentPath;
        m.attachments = {attachment};
    }
    const qsizetype before = smtp.spool().size();
    QCOMPARE(errorText(failureOf(f.engine->send(m))), error);
    // Nothing reached the sink in any row, even the one where one recipient was accepted.
    QCOMPARE(smtp.spool().size(), before);
    QCOMPARE(sentCopies(*m.messageID), QStringList());
    // An unreadable attachment stops sending before the secret is even read.
    if (!attachmentPath.isEmpty())
        QCOMPARE(f.calls->forced, QList<bool>());
}

// A network that swallows every packet: the outbox message fails with the server's silence named, and
// goes once, by itself, when the account's server answers again.
void tst_SyncSend::silentServerSentWhenItAnswers()
{
    // Accepts connections and keeps the sockets but never writes, so the SMTP greeting never
    // comes.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> swallowed;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            swallowed.append(socket);
    });
    // Gmail files its own Sent copy, so only the SMTP side is exercised.
    Fixture f(imap, smtp, ProviderKind::gmail, AuthKind::password, u"alice-pw-1"_qs, QString());
    // A short wait, so the timeout error shows well within the 30 s waited for below.
    f.engine->timing.smtpWait = 1;
    // Replaces the SMTP side of the fixture's only account.
    const auto smtpAt = [&f](ServerConfig server) {
        QList<Account> accounts = f.store.accounts();
        accounts[0].smtp = server;
        f.store.setAccounts(accounts);
    };
    smtpAt(ServerConfig{u"127.0.0.1"_qs, silent.serverPort(), Security::none});
    OutgoingMessage m = f.message();
    m.messageID = u"silent-"_qs + QString::number(QDateTime::currentMSecsSinceEpoch()) + u"@example.test"_qs;
    const qsizetype before = smtp.spool().size();
    f.store.outbox().enqueue(m, false, -1);
    // The message stays in the outbox with its delivery error set rather than being dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!f.store.outgoing().isEmpty() && f.store.outgoing().first().deliveryError, 30000);
    QCOMPARE(*f.store.outgoing().first().deliveryError, MailError::timeout().errorDescription());
    // Proves the failure came from silence on an open connection, not from a refused connection.
    QVERIFY(!swallowed.isEmpty());

    smtpAt(ServerConfig{u"127.0.0.1"_qs, smtp.starttlsPort, Security::starttls});
    // With the sink back, a pass picks up the outbox entry by itself.
    TestSupport::run(f.engine->syncOnce({}, true));
    QTRY_VERIFY_WITH_TIMEOUT(f.store.outgoing().isEmpty(), 60000);
    const QList<QByteArray> spool = smtp.spool();
    QCOMPARE(spool.size(), before + 1);
    // The same Message-ID as the failed attempt, so it is the queued message, not a new one.
    QVERIFY(spool.last().contains("\r\nMessage-ID: <" + m.messageID->toUtf8() + ">\r\n"));
    // Another pass sends nothing again.
    TestSupport::run(f.engine->syncOnce({}, true));
    QCOMPARE(smtp.spool().size(), before + 1);
    qDeleteAll(swallowed);
}

// secrets lists the force flags expected in order: an OAuth refusal gives one renewal, a refused
// password gives no second request.
void tst_SyncSend::tokenRenewal_data()
{
    QTest::addColumn<AuthKind>("auth");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("renewed");
    QTest::addColumn<QList<bool>>("secrets");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("OAuth token refused once: one renewal, sent")
        << AuthKind::oauth2 << u"stale"_qs << u"good-token-alice"_qs << QList<bool>{false, true} << true;
    QTest::newRow("OAuth token refused twice: second error thrown")
        << AuthKind::oauth2 << u"stale"_qs << u"still-stale"_qs << QList<bool>{false, true} << false;
    QTest::newRow("password refused: no second dialogue")
        << AuthKind::password << u"wrong"_qs << u"alice-pw-1"_qs << QList<bool>{false} << false;
}

void tst_SyncSend::tokenRenewal()
{
    QFETCH(AuthKind, auth);
    QFETCH(QString, stored);
    QFETCH(QString, renewed);
    QFETCH(QList<bool>, secrets);
    QFETCH(bool, delivered);
    // Gmail files its own Sent copy, so only the SMTP side is exercised.
    Fixture f(imap, smtp, ProviderKind::gmail, auth, stored, renewed);
    // XOAUTH2 over the sink needs its implicit-TLS port.
    Account account = *f.store.account(u"acc-send"_qs);
    // Replaces the fixture's STARTTLS port with the sink's implicit-TLS port.
    account.smtp = ServerConfig{u"127.0.0.1"_qs, smtp.tlsPort, Security::tls};
    f.store.setAccounts({account});
    const qsizetype before = smtp.spool().size();
    const std::exception_ptr error = failureOf(f.engine->send(f.message()));
    // Success exactly when no exception came back.
    QCOMPARE(error == nullptr, delivered);
    QCOMPARE(smtp.spool().size(), before + (delivered ? 1 : 0));
    // The pass that follows a delivery reads secrets of its own.
    QCOMPARE(f.calls->forced.mid(0, secrets.size()), secrets);
    if (!delivered && auth == AuthKind::oauth2)
        QVERIFY(SyncEngine::isTokenProblem(error));
}

// The connection test of a new account: IMAP must work, SMTP is only tried.
void tst_SyncSend::accountTest_data()
{
    // thrown is a prefix of the error's kind and text; warning is a prefix of the returned text;
    // both empty means success with no result.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("smtpReachable");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("warning");
    const QString warning = u"Incoming mail connected. Sending couldn’t be verified: "_qs;
    QTest::newRow("both work: nothing") << u"alice"_qs << u"alice-pw-1"_qs << true << false << QString() << QString();
    // The sink knows no carol, Dovecot does.
    QTest::newRow("SMTP sign-in refused: warning") << u"carol"_qs << u"pässwörd-3"_qs << true << false << QString()
                                                   << warning + u"5.7.8 Authentication credentials invalid"_qs;
    QTest::newRow("SMTP unreachable: warning") << u"alice"_qs << u"alice-pw-1"_qs << false << false << QString()
                                               << warning;
    QTest::newRow("IMAP password refused: thrown") << u"alice"_qs << u"wrong"_qs << true << false << u"auth"_qs
                                                   << QString();
    QTest::newRow("caller gave up: cancelled") << u"alice"_qs << u"alice-pw-1"_qs << true << true
                                               << u"cancelled"_qs << QString();
}

void tst_SyncSend::accountTest()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, smtpReachable);
    QFETCH(bool, cancelled);
    QFETCH(QString, thrown);
    QFETCH(QString, warning);
    Account account;
    account.email = user + u"@example.test"_qs;
    account.username = user;
    account.imap = ServerConfig{u"127.0.0.1"_qs, logged.imapsPort, Security::tls};
    // A port with nothing listening stands for an unreachable SMTP server.
    account.smtp = ServerConfig{u"127.0.0.1"_qs, smtpReachable ? smtp.starttlsPort : freePort(), Security::starttls};
    // Stopped before the call in the cancelled row, so the test gives up from the start.
    auto cancel = std::make_shared<StopToken>();
    if (cancelled)
        cancel->stop();
    // LOGOUTs in this user's rawlog so far, as the logged Dovecot keeps them across rows.
    const qsizetype logoutsBefore = logged.rawlogIn(user).count("LOGOUT");

    std::optional<QString> result;
    std::exception_ptr error;
    try {
        // SyncEngine::test yields no value when both sides work and the warning text when only
        // SMTP fails.
        result = TestSupport::run(SyncEngine::test(account, password, cancel));
    } catch (...) {
        error = std::current_exception();
    }
    if (!thrown.isEmpty()) {
        QVERIFY2(kindAndText(error).startsWith(thrown), qPrintable(kindAndText(error)));
        // A failed or abandoned check closes its connection without signing out.
        QCOMPARE(logged.rawlogIn(user).count("LOGOUT"), logoutsBefore);
        return;
    }
    QVERIFY2(!error, qPrintable(kindAndText(error)));
    QCOMPARE(bool(result), !warning.isEmpty());
    QVERIFY2(result.value_or(QString()).startsWith(warning), qPrintable(result.value_or(QString())));
    // Dovecot writes its rawlog when the session ends, a moment after the client closed.
    QTRY_COMPARE_WITH_TIMEOUT(logged.rawlogIn(user).count("LOGOUT"), logoutsBefore + 1, 5000);
}

// reducedInstance picks the logged Dovecot, whose row expects the draft to be found by Message-ID;
// draftsRecreated replaces Drafts after the draft is stored.
void tst_SyncSend::replacedDraftDeleted_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::addColumn<bool>("withDraft");
    QTest::addColumn<bool>("draftsRecreated");
    QTest::newRow("APPENDUID: the draft goes") << false << true << false;
    QTest::newRow("no APPENDUID: found by Message-ID, goes") << true << true << false;
    QTest::newRow("no draft: Drafts untouched") << false << false << false;
    QTest::newRow("Drafts recreated since: its message with that UID stays") << false << true << true;
}

// The draft a sent message replaces is deleted for good after the SMTP dialogue, by the UID its
// append gave, and only in the Drafts folder it was stored in.
void tst_SyncSend::replacedDraftDeleted()
{
    QFETCH(bool, reducedInstance);
    QFETCH(bool, withDraft);
    QFETCH(bool, draftsRecreated);
    DovecotPeer &server = reducedInstance ? logged : imap;
    // A fresh Drafts holding one other draft, so that draft has UID 1 and the appended one gets
    // UID 2.
    server.doveadm({u"mailbox"_qs, u"delete"_qs, u"-u"_qs, u"alice"_qs, u"Drafts"_qs});
    QCOMPARE(server.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, u"alice"_qs, u"Drafts"_qs}), 0);
    const QByteArray other = "From: alice@example.test\r\nSubject: another draft\r\n"
                             "Message-ID: <other-draft@example.test>\r\n\r\nStill writing.\r\n";
    QCOMPARE(server.doveadm({u"save"_qs, u"-u"_qs, u"alice"_qs, u"-m"_qs, u"Drafts"_qs}, other), 0);

    Fixture f(server, smtp, ProviderKind::imap, AuthKind::password, u"alice-pw-1"_qs, QString());
    Folder drafts;
    drafts.accountID = u"acc-send"_qs;
    drafts.rawPath = u"Drafts"_qs;
    drafts.path = u"Drafts"_qs;
    drafts.role = FolderRole::drafts;
    QList<Folder> folders = f.store.folders().value(drafts.accountID);
    folders.append(drafts);
    // Registers Drafts with its role in the account's folder list next to Sent.
    f.store.accountDirectory().setFolderList(drafts.accountID, folders);

    OutgoingMessage m = f.message();
    m.messageID = u"draft-"_qs + QString::number(QDateTime::currentMSecsSinceEpoch()) + u"@example.test"_qs;
    if (withDraft) {
        const QByteArray draft = "From: alice@example.test\r\nSubject: Wrenfield send test\r\nMessage-ID: <"
                                 + m.messageID->toUtf8() + ">\r\n\r\nHell\r\n";
        const std::optional<quint32> uid
            = TestSupport::run(f.engine->append(u"Drafts"_qs, draft, {u"\\Draft"_qs, u"\\Seen"_qs}));
        // UID 2, as the other draft holds UID 1.
        QCOMPARE(uid, std::optional<quint32>(2));
        m.draftUID = *uid;
    }
    // The new Drafts gets two copies of the other draft, so UID 2 exists again but belongs to a
    // message that must stay.
    if (draftsRecreated) {
        QCOMPARE(server.doveadm({u"mailbox"_qs, u"delete"_qs, u"-u"_qs, u"alice"_qs, u"Drafts"_qs}), 0);
        // UIDVALIDITY is a time stamp in seconds on Dovecot.
        QTest::qWait(1100);
        QCOMPARE(server.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, u"alice"_qs, u"Drafts"_qs}), 0);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(server.doveadm({u"save"_qs, u"-u"_qs, u"alice"_qs, u"-m"_qs, u"Drafts"_qs}, other), 0);
    }
    TestSupport::run(f.engine->send(m));
    // Deleting the draft runs after the send returns, so the test waits for the engine's actions
    // to settle.
    QVERIFY(QTest::qWaitFor([&] { return f.engine->actionsIdle(); }, 30000));

    QByteArray out;
    // Lists undeleted messages; the UID is the second tab column of each line after the header.
    server.doveadm({u"-f"_qs, u"tab"_qs, u"search"_qs, u"-u"_qs, u"alice"_qs, u"mailbox"_qs, u"Drafts"_qs,
                    u"NOT"_qs, u"DELETED"_qs},
                   {}, &out);
    QStringList uids;
    for (const QByteArray &line : out.split('\n').mid(1))
        if (!line.isEmpty())
            uids.append(QString::fromUtf8(line.split('\t').value(1)));
    // The other draft always stays; so does whatever took the UID in a recreated folder.
    QCOMPARE(uids, draftsRecreated ? (QStringList{u"1"_qs, u"2"_qs}) : QStringList{u"1"_qs});
    QVERIFY(!f.store.toast());
}

QTEST_GUILESS_MAIN(tst_SyncSend)
#include "tst_SyncSend.moc"
