/*
 * Runs the IMAP client against two live Dovecot instances and checks sign-in, special-use flags,
 * modified UTF-7 names, a 200-folder STATUS, CONDSTORE changes, MOVE, the COPY-based fallback on
 * the reduced instance, IDLE and a server-side kick. initTestCase starts both peers once for the
 * whole class, and every test builds its own client through client(). Mail is put in place with
 * the peer's doveadm, so tests on the same account share server state, and some counts are
 * measured against a value read first.
 */
#include "IMAPClient.h"
#include "LoopbackPeers.h"
#include "MailError.h"
#include "TestSupport.h"

#include <QTest>
#include <QTimer>
#include "IMAPName.h"

#include <memory>

namespace {

// Builds a small CRLF message whose Message-ID and body both come from the subject, so two calls
// with the same subject give identical bytes that fetchFull results can be compared with.
QByteArray message(const QString &subject)
{
    return ("From: a@example.test\r\nTo: b@example.test\r\nSubject: " + subject.toUtf8()
            + "\r\nMessage-ID: <" + subject.toUtf8() + "@example.test>\r\n\r\nBody of " + subject.toUtf8() + "\r\n");
}

} // namespace

// The IMAP client against a real Dovecot on loopback: a full instance, and a reduced one that hides
// MOVE, UIDPLUS, LITERAL+, CONDSTORE and SPECIAL-USE and offers only LOGIN.
class tst_Dovecot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void signIn_data();
    void signIn();
    void loginWithLiteral();
    void specialUseFolders();
    void oddNamesRoundTrip();
    void statusOfManyFoldersInOneWrite();
    void changedSinceSeesAFlag();
    void moveAndAppend();
    void fallbackKeepsOthersDeleted();
    void idleWakesOnSave();
    void kickIsADrop();

private:
    void fallbackSteps();
    std::unique_ptr<IMAPClient> client(bool reduced, const QString &user, const QString &password,
                                       Security security = Security::tls);
    DovecotPeer full;
    DovecotPeer reduced;
};

void tst_Dovecot::initTestCase()
{
    // The argument picks the instance: false starts the full one, true the reduced one that hides
    // extensions and offers only LOGIN.
    WRENFIELD_REQUIRE_PEER(full.start(false));
    WRENFIELD_REQUIRE_PEER(reduced.start(true));
}

void tst_Dovecot::cleanupTestCase()
{
    full.stop();
    reduced.stop();
}

// Picks the instance first and then the port. Implicit TLS uses imapsPort, while no security and
// STARTTLS use imapPort. For STARTTLS the host is given as the name localhost rather than the
// address.
std::unique_ptr<IMAPClient> tst_Dovecot::client(bool reducedInstance, const QString &user, const QString &password,
                                                Security security)
{
    const DovecotPeer &peer = reducedInstance ? reduced : full;
    const quint16 port = security == Security::tls ? peer.imapsPort : peer.imapPort;
    const QString host = security == Security::starttls ? u"localhost"_qs : u"127.0.0.1"_qs;
    return std::make_unique<IMAPClient>(ServerConfig{host, port, security}, user, password, std::nullopt);
}

// The expected column is kindAndText of the connect failure. Empty means the sign-in succeeded,
// and signIn also uses that to decide whether the client must still be connected.
void tst_Dovecot::signIn_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("expected");
    QTest::newRow("TLS, PLAIN with SASL-IR") << false << u"alice"_qs << u"alice-pw-1"_qs << int(Security::tls) << u""_qs;
    QTest::newRow("STARTTLS") << false << u"bob"_qs << u"bob-pw-2"_qs << int(Security::starttls) << u""_qs;
    QTest::newRow("UTF-8 password on the reduced instance")
        << true << u"carol"_qs << u"pässwörd-3"_qs << int(Security::tls) << u""_qs;
    QTest::newRow("wrong password") << false << u"alice"_qs << u"nope"_qs << int(Security::tls)
                                    << u"auth: Authentication failed."_qs;
}

void tst_Dovecot::signIn()
{
    QFETCH(bool, reducedInstance);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, security);
    QFETCH(QString, expected);
    auto c = client(reducedInstance, user, password, Security(security));
    // failureOf runs connect to completion and returns its exception, or null when it succeeded.
    QCOMPARE(kindAndText(failureOf(c->connect())), expected);
    QCOMPARE(c->isConnected(), expected.isEmpty());
    if (c->isConnected()) {
        // Every successful row ends up on TLS, STARTTLS included. MOVE must appear only in the
        // full instance's capabilities.
        QVERIFY(c->usesTLS());
        QCOMPARE(c->capabilities.contains(u"MOVE"_qs), !reducedInstance);
        TestSupport::run(c->disconnect());
    }
}

// Dovecot advertises AUTH=PLAIN whenever it accepts LOGIN, so the client would pick PLAIN; the LOGIN
// command with its literal is sent through the engine directly here.
void tst_Dovecot::loginWithLiteral()
{
    // The connection is opened to the implicit-TLS port and the handshake is done before the
    // greeting is read. The already greeted connection is then handed to the client as a Session
    // with no known capabilities, so the client does not sign in by itself.
    const auto connection = MailConnection::open(u"127.0.0.1"_qs, reduced.imapsPort);
    TestSupport::run(connection->startTLS());
    QVERIFY(TestSupport::run(connection->readLine()).startsWith("* OK"));
    auto c = std::make_unique<IMAPClient>(ServerConfig{u"127.0.0.1"_qs, reduced.imapsPort, Security::tls}, u"carol"_qs,
                                          u"pässwörd-3"_qs, std::nullopt, IMAPClient::Session{connection, {}});
    // The password has non-ASCII characters, so it travels as a literal. The reduced instance
    // hides LITERAL+, so the engine has to wait for the server's "+" before sending its bytes.
    const QList<CommandPart> login{CommandPart::text(u"LOGIN \"carol\" "_qs),
                                   CommandPart::literal(u"pässwörd-3"_qs.toUtf8())};
    QCOMPARE(kindAndText(failureOf(c->run(login))), QString());
    // A nonzero UIDVALIDITY from SELECT shows that the LOGIN took effect.
    QVERIFY(TestSupport::run(c->select(u"INBOX"_qs)).uidValidity != 0);
    TestSupport::run(c->disconnect());
}

void tst_Dovecot::specialUseFolders()
{
    auto c = client(false, u"alice"_qs, u"alice-pw-1"_qs);
    TestSupport::run(c->connect());
    // Keyed by the raw server name. Flags are compared in lower case, the form in which
    // listFolders returns them.
    QHash<QString, QSet<QString>> flags;
    for (const auto &f : TestSupport::run(c->listFolders()))
        flags.insert(f.raw, f.flags);
    QVERIFY(flags.value(u"Sent"_qs).contains(u"\\sent"_qs));
    QVERIFY(flags.value(u"Trash"_qs).contains(u"\\trash"_qs));
    QVERIFY(flags.value(u"Archive"_qs).contains(u"\\archive"_qs));
    QVERIFY(flags.contains(u"INBOX"_qs));
    TestSupport::run(c->disconnect());
}

void tst_Dovecot::oddNamesRoundTrip()
{
    auto c = client(false, u"alice"_qs, u"alice-pw-1"_qs);
    TestSupport::run(c->connect());
    // Dovecot 2.3 has no UTF8=ACCEPT, so names travel in modified UTF-7.
    QVERIFY(!c->utf8Enabled());
    // The first name is already encoded, so it is sent as it is and must list back decoded. The
    // second has a quote and a backslash, which mailboxArgument has to escape.
    const QStringList names{IMAPName::encode(u"Entwürfe"_qs), u"Say \"hi\" \\ bye"_qs};
    for (const QString &name : names) {
        QList<CommandPart> create{CommandPart::text(u"CREATE "_qs)};
        create += c->mailboxArgument(name);
        TestSupport::run(c->run(create));
    }
    QHash<QString, QString> displayed;
    for (const auto &f : TestSupport::run(c->listFolders()))
        displayed.insert(f.raw, f.name);
    QCOMPARE(displayed.value(names[0]), u"Entwürfe"_qs);
    QCOMPARE(displayed.value(names[1]), names[1]);
    for (const QString &name : names) {
        // Each folder is new and gets one message. append returns the UID from APPENDUID, so
        // UIDNEXT must be exactly one past it.
        const auto uid = TestSupport::run(c->append(name, message(u"odd"_qs), {u"\\Seen"_qs}));
        QVERIFY(uid.has_value());
        const auto selection = TestSupport::run(c->select(name));
        QCOMPARE(selection.exists, 1);
        const auto status = TestSupport::run(c->statusAll({name}));
        QCOMPARE(status.value(name).exists, 1);
        QCOMPARE(status.value(name).uidNext, *uid + 1);
        // Each append is followed by a select of the same folder, so fetchFull reads that folder
        // and must return the appended bytes unchanged.
        QCOMPARE(TestSupport::run(c->fetchFull(*uid)), std::optional<QByteArray>(message(u"odd"_qs)));
    }
    TestSupport::run(c->disconnect());
}

void tst_Dovecot::statusOfManyFoldersInOneWrite()
{
    auto c = client(false, u"alice"_qs, u"alice-pw-1"_qs);
    TestSupport::run(c->connect());
    QStringList names, creates;
    // Creates 200 folders under Many through one pipeline of quoted CREATE commands, and expects
    // one result per command.
    for (int i = 0; i < 200; ++i) {
        names.append(u"Many/Folder %1"_qs.arg(i));
        creates.append(u"CREATE "_qs + IMAPClient::quoted(names.last()));
    }
    const auto created = TestSupport::run(c->pipeline(creates));
    QCOMPARE(created.size(), 200);
    // tagsIssued counts tagged commands. The difference must be exactly 200, one STATUS per
    // folder, with no SELECT, CAPABILITY or retry among them.
    const qint64 tagsBefore = c->tagsIssued();
    const auto status = TestSupport::run(c->statusAll(names));
    QCOMPARE(status.size(), 200);
    QCOMPARE(c->tagsIssued() - tagsBefore, 200);
    QVERIFY(status.value(names.last()).uidValidity != 0);
    // A nonzero modSeq can only come from a HIGHESTMODSEQ in the answer, which the full instance
    // gives because it advertises CONDSTORE.
    QVERIFY(status.value(names.last()).modSeq != 0);
    TestSupport::run(c->disconnect());
}

void tst_Dovecot::changedSinceSeesAFlag()
{
    // doveadm save delivers the message on the server side, and the call returns the tool's exit
    // status, which must be 0.
    QCOMPARE(full.doveadm({u"save"_qs, u"-u"_qs, u"alice"_qs, u"-m"_qs, u"INBOX"_qs}, message(u"flagme"_qs)), 0);
    auto c = client(false, u"alice"_qs, u"alice-pw-1"_qs);
    TestSupport::run(c->connect());
    const auto before = TestSupport::run(c->select(u"INBOX"_qs));
    QVERIFY(before.modSeq > 0);
    // Right after SELECT nothing has changed past its HIGHESTMODSEQ, so a CHANGEDSINCE fetch from
    // UID 1 is empty. Once doveadm adds \Flagged to every INBOX message, the same fetch returns
    // them.
    QVERIFY(TestSupport::run(c->fetchFlags(1, before.modSeq)).isEmpty());
    QCOMPARE(full.doveadm({u"flags"_qs, u"add"_qs, u"-u"_qs, u"alice"_qs, u"\\Flagged"_qs, u"mailbox"_qs, u"INBOX"_qs,
                           u"all"_qs}),
             0);
    const auto changed = TestSupport::run(c->fetchFlags(1, before.modSeq));
    QVERIFY(!changed.isEmpty());
    QVERIFY(changed.first().flags.contains(u"\\Flagged"_qs));
    TestSupport::run(c->disconnect());
}

void tst_Dovecot::moveAndAppend()
{
    auto c = client(false, u"alice"_qs, u"alice-pw-1"_qs);
    TestSupport::run(c->connect());
    // The message is appended rather than saved with doveadm, so that the test holds its UID.
    const auto uid = TestSupport::run(c->append(u"INBOX"_qs, message(u"moveme"_qs), {}));
    QVERIFY(uid.has_value());
    TestSupport::run(c->select(u"INBOX"_qs));
    // The Archive count is read before the move, because earlier tests on alice's account may have
    // left messages there.
    const auto archiveBefore = TestSupport::run(c->statusAll({u"Archive"_qs})).value(u"Archive"_qs).exists;
    TestSupport::run(c->move({*uid}, u"Archive"_qs));
    // INBOX is still selected after the MOVE, so fetchFull of the moved UID finds nothing there
    // and returns nullopt.
    QCOMPARE(TestSupport::run(c->fetchFull(*uid)), std::nullopt);
    QCOMPARE(TestSupport::run(c->statusAll({u"Archive"_qs})).value(u"Archive"_qs).exists, archiveBefore + 1);
    TestSupport::run(c->disconnect());
}

// fallbackSteps checks with QCOMPARE and QVERIFY, which return from it when they fail, while its
// TestSupport::run calls throw. The wrapper turns any such exception into a test failure that
// carries its kind and text.
void tst_Dovecot::fallbackKeepsOthersDeleted()
{
    try {
        fallbackSteps();
    } catch (...) {
        QFAIL(qPrintable(kindAndText(std::current_exception())));
    }
}

void tst_Dovecot::fallbackSteps()
{
    // Saves three messages into alice's INBOX on the reduced instance: keep, other and mine.
    // Below, uids[0], uids[1] and uids[2] from SEARCH ALL stand for them in that order.
    for (const QString &s : {u"keep"_qs, u"other"_qs, u"mine"_qs})
        QCOMPARE(reduced.doveadm({u"save"_qs, u"-u"_qs, u"alice"_qs, u"-m"_qs, u"INBOX"_qs}, message(s)), 0);
    // Two sessions on one account. The other session marks a message \Deleted, and c carries out
    // the move.
    auto other = client(true, u"alice"_qs, u"alice-pw-1"_qs);
    auto c = client(true, u"alice"_qs, u"alice-pw-1"_qs);
    TestSupport::run(other->connect());
    TestSupport::run(c->connect());
    // Without UIDPLUS or MOVE, the move has to go by UID COPY and STORE \Deleted. It may EXPUNGE
    // only when no message other than its own is marked \Deleted.
    QVERIFY(!c->capabilities.contains(u"UIDPLUS"_qs));
    // Trash is created before the move that targets it.
    TestSupport::run(c->run(u"CREATE \"Trash\""_qs));
    TestSupport::run(c->select(u"INBOX"_qs));
    const auto uids = TestSupport::run(c->searchUIDs(u"ALL"_qs));
    QCOMPARE(uids.size(), 3);
    TestSupport::run(other->select(u"INBOX"_qs));
    TestSupport::run(other->store({uids[1]}, {u"\\Deleted"_qs}, true));
    TestSupport::run(c->move({uids[2]}, u"Trash"_qs));
    // The other session's message is still there, flagged, and so is ours until a later sync hides it.
    QVERIFY(TestSupport::run(c->fetchFull(uids[1])).has_value());
    QVERIFY(TestSupport::run(c->fetchFull(uids[0])).has_value());
    QCOMPARE(TestSupport::run(c->statusAll({u"Trash"_qs})).value(u"Trash"_qs).exists, 1);
    // rawlogIn gives what clients sent to the reduced instance for alice. The move used UID COPY
    // and no MOVE, no "+}" literal marker went out, and no CONDSTORE either. No EXPUNGE went out,
    // because the other session's \Deleted message blocked it.
    const QByteArray sent = reduced.rawlogIn(u"alice"_qs);
    QVERIFY(sent.contains("UID COPY"));
    QVERIFY(!sent.contains(" MOVE "));
    QVERIFY(!sent.contains("+}"));
    QVERIFY(!sent.contains("CONDSTORE"));
    QVERIFY(!sent.contains(" EXPUNGE"));
    TestSupport::run(other->disconnect());
    TestSupport::run(c->disconnect());
}

void tst_Dovecot::idleWakesOnSave()
{
    // bob is used here so that the messages saved for IDLE do not land in alice's INBOX, which
    // other tests count.
    auto c = client(false, u"bob"_qs, u"bob-pw-2"_qs);
    TestSupport::run(c->connect());
    // The true argument opens INBOX read-only (EXAMINE). The client keeps no selection for that,
    // which the check after IDLE relies on.
    TestSupport::run(c->select(u"INBOX"_qs, true));
    // idle is started before the timer is armed, so the save 300 ms later arrives while the client
    // is idling. TestSupport::run drives the event loop that fires the timer.
    auto idling = c->idle(10);
    QTimer::singleShot(300, [this] {
        full.doveadm({u"save"_qs, u"-u"_qs, u"bob"_qs, u"-m"_qs, u"INBOX"_qs}, message(u"wake"_qs));
    });
    // True: woken by the new message, not ended by its 10 s.
    QVERIFY(TestSupport::run(std::move(idling)));
    QVERIFY(!c->selected);
    TestSupport::run(c->disconnect());
}

void tst_Dovecot::kickIsADrop()
{
    auto c = client(false, u"bob"_qs, u"bob-pw-2"_qs);
    TestSupport::run(c->connect());
    // doveadm kick ends bob's session on the server. The next NOOP fails as a drop and the client
    // marks itself disconnected. ensureConnected then opens a fresh session, on which NOOP
    // succeeds.
    QCOMPARE(full.doveadm({u"kick"_qs, u"bob"_qs}), 0);
    const auto error = failureOf(c->noop());
    QVERIFY(error);
    QVERIFY(IMAPClient::isDropped(error));
    QVERIFY(!c->isConnected());
    TestSupport::run(c->ensureConnected());
    QVERIFY(c->isConnected());
    TestSupport::run(c->noop());
    TestSupport::run(c->disconnect());
}

QTEST_GUILESS_MAIN(tst_Dovecot)
#include "tst_Dovecot.moc"
