/*
 * Runs mock IMAP and SMTP servers on loopback ports and checks them from two sides: as raw bytes,
 * and through IMAPClient and SMTPClient. RawClient writes bytes to a socket and collects replies
 * through readyRead. The reply tests therefore compare exact bytes, including when a command
 * arrives split across several writes. The client tests start coroutines, then spin the event loop
 * or use the support helpers until each finishes. For the delayed IMAP server, one test replaces
 * the server's hold hook, so the test itself decides when each held reply is written.
 */
#include "IMAPClient.h"
#include "MIMEBuilder.h"
#include "MailError.h"
#include "MockIMAPServer.h"
#include "MockSMTPServer.h"
#include "SMTPClient.h"
#include "TestSupport.h"
#include "Timestamp.h"

#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotimer.h>

namespace {

// A raw client: sends bytes and collects whatever comes back.
struct RawClient {
    // The readyRead connection appends everything that arrives, so received grows only while the
    // event loop runs.
    explicit RawClient(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(2000);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    QByteArray waitFor(const QByteArray &ending, int ms = 2000)
    {
        // The result of spinUntil is ignored, so on a time-out whatever arrived so far is returned
        // and the caller's comparison fails.
        spinUntil([&] { return received.contains(ending); }, ms);
        // Empties received, so a later check sees only bytes that came after this call.
        return std::exchange(received, QByteArray());
    }
    QTcpSocket socket;
    QByteArray received;
};

QString fetched(const std::optional<QByteArray> &body)
{
    // An empty optional becomes "failed", the same text openInFolder uses for an exception.
    return body ? QString::fromUtf8(*body) : u"failed"_qs;
}

// Selects a folder and fetches one message between beginOperation and endOperation.
QCoro::Task<QString> openInFolder(IMAPClient &client, QString folder, quint32 uid)
{
    co_await client.beginOperation();
    QString result = u"failed"_qs;
    try {
        co_await client.select(folder);
        result = fetched(co_await client.fetchFull(uid));
    } catch (...) {
    }
    // Reached on failure too, since the catch above takes every exception, so the operation is
    // always ended.
    client.endOperation();
    co_return result;
}

} // namespace

class tst_LoopbackServers : public QObject {
    Q_OBJECT
private slots:
    void imapReplies_data();
    void imapReplies();
    void imapDelayKeepsOrder();
    void smtpReplies_data();
    void smtpReplies();
    void oneCommandAtATime();
    void smtpDelivery();
};

// Rows: the server's settings, the lines a client sends (one delivery), and the exact bytes back.
void tst_LoopbackServers::imapReplies_data()
{
    // "-" in expectedLogin or challenge means that setting is not given.
    QTest::addColumn<QString>("expectedLogin");
    QTest::addColumn<QString>("challenge");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    // The command name matches in any case, but the credentials must match exactly.
    QTest::newRow("lower-case login accepted") << u"LOGIN a b"_qs << u"-"_qs << QByteArray("t1 login a b\r\n")
                                               << QByteArray("t1 OK logged in\r\n");
    QTest::newRow("case of the rest matters") << u"LOGIN a b"_qs << u"-"_qs << QByteArray("t1 LOGIN A b\r\n")
                                              << QByteArray("t1 NO Invalid credentials\r\n");
    // With a challenge set, the server sends it, then reads the token from the next line.
    QTest::newRow("challenge then the token") << u"AUTHENTICATE XOAUTH2 tok"_qs << u"+"_qs
                                              << QByteArray("t1 AUTHENTICATE XOAUTH2\r\ntok\r\n")
                                              << QByteArray("+\r\nt1 OK logged in\r\n");
    QTest::newRow("challenge with a space") << u"-"_qs << u"+ "_qs << QByteArray("t1 AUTHENTICATE XOAUTH2\r\nx\r\n")
                                            << QByteArray("+ \r\nt1 NO Invalid credentials\r\n");
    // With a challenge set, a token on the command line itself is refused.
    QTest::newRow("token on the same line refused")
        << u"-"_qs << u"+"_qs << QByteArray("t1 AUTHENTICATE XOAUTH2 tok\r\n")
        << QByteArray("t1 NO Send the token after the challenge\r\n");
    QTest::newRow("no challenge: AUTHENTICATE like LOGIN")
        << u"AUTHENTICATE XOAUTH2 tok"_qs << u"-"_qs << QByteArray("t1 AUTHENTICATE XOAUTH2 tok\r\n")
        << QByteArray("t1 OK logged in\r\n");
    // The literal is 84 bytes: 15 for the Subject line, 28 for X-Folder, 10 for X-UID, 2 for the
    // blank line and 29 for the Hello line.
    QTest::newRow("fetch names the folder and UID")
        << u"-"_qs << u"-"_qs << QByteArray("a SELECT \"[Gmail]/All Mail\"\r\nb UID FETCH 5 (BODY.PEEK[])\r\n")
        << QByteArray("* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 4] ok\r\na OK [READ-WRITE] selected\r\n"
                      "* 1 FETCH (UID 5 BODY[] {84}\r\nSubject: test\r\nX-Folder: [Gmail]/All Mail\r\nX-UID: 5\r\n\r\n"
                      "Hello from [Gmail]/All Mail\r\n)\r\nb OK fetched\r\n");
    // SELECT of Missing is refused with NONEXISTENT, while EXAMINE of the same name opens it.
    QTest::newRow("Missing is refused, EXAMINE of it is not")
        << u"-"_qs << u"-"_qs << QByteArray("a SELECT Missing\r\nb EXAMINE Missing\r\n")
        << QByteArray("a NO [NONEXISTENT] no such folder\r\n* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n"
                      "* OK [UIDNEXT 4] ok\r\nb OK [READ-WRITE] selected\r\n");
    // The empty line and "DONE" get no reply at all, and only IDLE gets BAD.
    QTest::newRow("one word gets nothing, IDLE is unknown")
        << u"-"_qs << u"-"_qs << QByteArray("\r\nDONE\r\nt IDLE\r\n") << QByteArray("t BAD unknown\r\n");
    QTest::newRow("NOOP names its tag twice, LOGOUT says BYE")
        << u"-"_qs << u"-"_qs << QByteArray("n NOOP\r\nl LOGOUT\r\n") << QByteArray("n OK noop n\r\n* BYE bye\r\nl OK bye\r\n");
    QTest::newRow("LIST and CAPABILITY")
        << u"-"_qs << u"-"_qs << QByteArray("a LIST \"\" *\r\nb CAPABILITY\r\n")
        << QByteArray("* LIST (\\HasNoChildren) \"/\" \"INBOX\"\r\na OK done\r\n* CAPABILITY IMAP4rev1 LITERAL+\r\nb OK done\r\n");
}

void tst_LoopbackServers::imapReplies()
{
    QFETCH(QString, expectedLogin);
    QFETCH(QString, challenge);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    // The third argument true adds SASL-IR and AUTH=XOAUTH2 to the greeting, as the comparison in
    // imapDelayKeepsOrder shows.
    MockIMAPServer server(0, expectedLogin == u"-"_qs ? std::nullopt : std::optional(expectedLogin), false,
                          challenge == u"-"_qs ? std::nullopt : std::optional(challenge));
    RawClient client(server.start());
    QCOMPARE(client.waitFor("\r\n"), QByteArray("* OK [CAPABILITY IMAP4rev1 LITERAL+] Mock ready\r\n"));
    // A command line that arrives in two deliveries is answered once; the lines after the first
    // come a moment later, as a client waiting for a continuation would send them.
    const qsizetype firstLine = sent.indexOf("\r\n") + 2;
    // Sends at most three bytes first, fewer if the first line is shorter. For "t1 login a b\r\n"
    // that gives "t1 ", then "login a b\r\n".
    const qsizetype cut = std::min<qsizetype>(3, firstLine);
    client.send(sent.left(cut));
    QTest::qWait(10);
    client.send(sent.mid(cut, firstLine - cut));
    QTest::qWait(20);
    client.send(sent.mid(firstLine));
    // The wait ends once the last 12 bytes of the expected reply are in, then the whole reply is
    // compared.
    QCOMPARE(client.waitFor(reply.right(12)), reply);
    QTest::qWait(30);
    // After a further pause nothing else has arrived, so every command was answered exactly once.
    QCOMPARE(client.received, QByteArray());
}

void tst_LoopbackServers::imapDelayKeepsOrder()
{
    // A 0.08 s delay, held through the hook below.
    MockIMAPServer server(0.08, std::nullopt, true, std::nullopt);
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> holds;
    // Instead of a timer, each held reply is stored with its wait so the test can release it.
    server.hold = [&holds](std::chrono::milliseconds wait, std::function<void()> write) {
        holds.append({wait, std::move(write)});
    };
    RawClient client(server.start());
    QCOMPARE(client.waitFor("\r\n"), QByteArray("* OK [CAPABILITY IMAP4rev1 LITERAL+ SASL-IR AUTH=XOAUTH2] Mock ready\r\n"));
    QByteArray six;
    for (int i = 1; i <= 6; ++i)
        six += "n" + QByteArray::number(i) + " NOOP\r\n";
    client.send(six);
    // Every command after the first arrives while the first one's answer is held back.
    QTRY_COMPARE(server.pipelined(), 5);
    // One reply is held at a time, each for the whole delay from when the one before it left.
    for (int i = 1; i <= 6; ++i) {
        QCOMPARE(holds.size(), 1);
        QVERIFY(holds.first().first == std::chrono::milliseconds(80));
        QCOMPARE(client.received, QByteArray());
        // Releasing a reply writes it; only after that does the server queue the next hold.
        holds.takeFirst().second();
        const QByteArray reply = "n" + QByteArray::number(i) + " OK noop n" + QByteArray::number(i) + "\r\n";
        QCOMPARE(client.waitFor(reply), reply);
    }
    QVERIFY(holds.isEmpty());
}

void tst_LoopbackServers::smtpReplies_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    // "recorded" counts the lines the server records, the DATA body lines and the lone "."
    // included.
    QTest::addColumn<int>("recorded");
    QTest::newRow("ehlo in lower case, HELO unknown")
        << QByteArray("ehlo me\r\nHELO me\r\n") << QByteArray("250-localhost\r\n250 AUTH PLAIN\r\n500 unexpected command\r\n")
        << 2;
    QTest::newRow("AUTH must match exactly") << QByteArray("AUTH PLAIN eA==\r\nAUTH plain eA==\r\n")
                                             << QByteArray("235 signed in\r\n535 Invalid credentials\r\n") << 2;
    // The first address given to the mock is refused at RCPT, yet the server still accepts DATA
    // afterwards.
    QTest::newRow("refused recipient, DATA still taken")
        << QByteArray("RCPT TO:<no@example.test>\r\nRCPT TO:<yes@example.test>\r\nDATA\r\nSubject: x\r\n..dot\r\n.\r\n")
        << QByteArray("550 unavailable\r\n250 recipient accepted\r\n354 end with a dot\r\n250 queued\r\n") << 6;
    // A line of ".." does not end the data; only a lone "." does, giving 4 recorded lines.
    QTest::newRow("a doubled dot does not end the data")
        << QByteArray("DATA\r\n..\r\n.\r\nQUIT\r\n") << QByteArray("354 end with a dot\r\n250 queued\r\n221 goodbye\r\n")
        << 4;
}

void tst_LoopbackServers::smtpReplies()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    QFETCH(int, recorded);
    // The refused address, the offered mechanism and the exact AUTH line the server accepts.
    MockSMTPServer server(u"no@example.test"_qs, u"PLAIN"_qs, u"AUTH PLAIN eA=="_qs);
    RawClient client(server.start());
    QCOMPARE(client.waitFor("\r\n"), QByteArray("220 localhost ready\r\n"));
    // The first four bytes go in a separate write, so a command arrives split.
    client.send(sent.left(4));
    QTest::qWait(10);
    client.send(sent.mid(4));
    QCOMPARE(client.waitFor(reply.right(8)), reply);
    QCOMPARE(server.commands().size(), recorded);
    // The recorded lines, joined with CRLF, must equal exactly what was sent, so dot-doubled lines
    // are kept as written.
    QCOMPARE(server.commands().join(u"\r\n"_qs) + u"\r\n"_qs, QString::fromUtf8(sent));
}

// One IMAP connection shared by several callers at once, against a server that answers every
// command 0.08 s late.
void tst_LoopbackServers::oneCommandAtATime()
{
    MockIMAPServer server(0.08, std::nullopt, false, std::nullopt);
    const quint16 port = server.start();
    IMAPClient client({u"127.0.0.1"_qs, port, Security::none}, u"test"_qs, u"pw"_qs, std::nullopt);

    // Two callers connecting at once share one connection.
    auto a = client.connect();
    auto b = client.connect();
    // An empty kindAndText means failureOf reported no failure for that connect.
    QCOMPARE(kindAndText(failureOf(std::move(a))), QString());
    QCOMPARE(kindAndText(failureOf(std::move(b))), QString());

    // Six commands at once all finish, each with its own answer, without waiting for a time-out.
    QStringList answers;
    std::vector<QCoro::Task<void>> running;
    for (int i = 0; i < 6; ++i) {
        // The lambda captures nothing and takes its arguments by reference. The coroutine
        // therefore holds only references to client and answers, locals that outlive the spin
        // below.
        running.push_back([](IMAPClient &c, QStringList &out) -> QCoro::Task<void> {
            try {
                out.append((co_await c.run(u"NOOP"_qs)).tagged.line);
            } catch (...) {
            }
        }(client, answers));
    }
    QVERIFY(spinUntil([&] { return answers.size() == 6; }, 5000));
    // The mock's NOOP reply repeats the command's tag, so six distinct lines show that each caller
    // got the answer to its own command.
    QCOMPARE(QSet<QString>(answers.begin(), answers.end()).size(), 6);

    // A mail opened during another folder's work comes from its own folder.
    QStringList results(3);
    // This closure is a named local, so its captures stay valid for the coroutines it starts.
    auto open = [&](int i, QString folder, quint32 uid) -> QCoro::Task<void> {
        results[i] = co_await openInFolder(client, folder, uid);
    };
    auto o1 = open(0, u"INBOX"_qs, 1);
    auto o2 = open(1, u"[Gmail]/All Mail"_qs, 2);
    auto o3 = open(2, u"Sent"_qs, 3);
    // All three opens run at once, and each must come back before the folder checks below.
    QVERIFY(spinUntil([&] { return !results[2].isEmpty() && !results[1].isEmpty() && !results[0].isEmpty(); }, 5000));
    QVERIFY2(results[0].contains(u"X-Folder: INBOX"_qs), qPrintable(results[0]));
    QVERIFY2(results[1].contains(u"X-Folder: [Gmail]/All Mail"_qs), qPrintable(results[1]));
    QVERIFY2(results[2].contains(u"X-Folder: Sent"_qs), qPrintable(results[2]));

    // A mail in another folder: folder opened and mail fetched together, then known to be open.
    const int pipelined = server.pipelined();
    // With a folder named, fetchFull sends the SELECT and the FETCH together, which the server
    // counts as one more pipelined command.
    const auto archive = TestSupport::run(client.fetchFull(9, u"Archive"_qs));
    QVERIFY(fetched(archive).contains(u"X-Folder: Archive"_qs));
    QCOMPARE(server.pipelined() - pipelined, 1);
    QCOMPARE(client.selected, std::optional<QString>(u"Archive"_qs));

    // A folder that can't be opened gives nothing, not a mail from the folder before, and no
    // folder counts as open.
    std::optional<QByteArray> missing;
    const auto error = failureOf([&]() -> QCoro::Task<void> {
        missing = co_await client.fetchFull(9, u"Missing"_qs);
    }());
    // Either an error or no body is accepted, but never a message from the folder opened before.
    QVERIFY(error || !missing);
    // After the failed open, no folder counts as selected.
    QCOMPARE(client.selected, std::nullopt);

    // Disconnecting doesn't wait behind a command.
    bool finished = false;
    // The closure must outlive its coroutine: it holds the captures.
    auto runNoop = [&]() -> QCoro::Task<void> {
        try {
            co_await client.run(u"NOOP"_qs);
        } catch (...) {
        }
        finished = true;
    };
    // The NOOP has started but not finished when the disconnect begins.
    auto command = runNoop();
    TestSupport::run(client.disconnect());
    // The pending command must still finish after the disconnect.
    QVERIFY(spinUntil([&] { return finished; }, 5000));
    server.stop();
}

// SMTP delivery through the loopback SMTP server.
void tst_LoopbackServers::smtpDelivery()
{
    const QString sender = u"sender@example.test"_qs, refused = u"refused@example.test"_qs;
    const QString to = u"to@example.test"_qs, cc = u"cc@example.test"_qs, bcc = u"bcc@example.test"_qs;

    // Rejecting one recipient blocks submission.
    MockSMTPServer refusing(refused, u"PLAIN"_qs, std::nullopt);
    const quint16 p1 = refusing.start();
    const auto error = failureOf(SMTPClient::send({u"127.0.0.1"_qs, p1, Security::none}, u"test"_qs, u"abcd"_qs, false,
                                                  sender, {to, refused}, QByteArray("Do not deliver"), 5));
    refusing.stop();
    QVERIFY(error);
    // The refused recipient stops the transfer before DATA is ever sent.
    QVERIFY(!refusing.commands().contains(u"DATA"_qs));
    // The error text names the refused address.
    QVERIFY(describe(error).contains(refused));

    // SMTP sends To, Cc and Bcc to the server envelope, and a complete message with threading
    // headers and no visible Bcc.
    MockSMTPServer accepting(std::nullopt, u"PLAIN"_qs, std::nullopt);
    const quint16 p2 = accepting.start();
    OutgoingMessage message;
    message.accountID = u"test"_qs;
    message.from = {QString(), sender};
    message.to = {{QString(), to}};
    message.cc = {{QString(), cc}};
    message.bcc = {{QString(), bcc}};
    message.subject = u"Wrenfield loopback"_qs;
    message.html = u"<p>Hi</p>"_qs;
    // The plain-text body starts with a dot.
    message.text = u".Hello"_qs;
    message.inReplyTo = u"<replied@example.test>"_qs;
    message.references = {u"<replied@example.test>"_qs};
    message.sendAt = Timestamp::now();
    const QByteArray bytes = MIMEBuilder::build(message, u"built@example.test"_qs, {}, false);
    const auto sent = failureOf(SMTPClient::send({u"127.0.0.1"_qs, p2, Security::none}, u"test"_qs, u"abcd"_qs, false,
                                                 sender, {to, cc, bcc}, bytes, 5));
    accepting.stop();
    QCOMPARE(kindAndText(sent), QString());
    const QStringList lines = accepting.commands();
    // All three addresses, Bcc included, must appear in the envelope as RCPT commands.
    for (const QString &address : {to, cc, bcc})
        QVERIFY(lines.contains(u"RCPT TO:<"_qs + address + u'>'));
    // indexOf returns -1 when DATA is missing, and mid(0) would then take every line, so DATA's
    // presence is checked separately.
    const QStringList data = lines.mid(lines.indexOf(u"DATA"_qs) + 1);
    QVERIFY(lines.contains(u"DATA"_qs));
    // The lone "." that ends the data must be among the recorded lines.
    QVERIFY(data.contains(u"."_qs));
    QVERIFY(data.contains(u"In-Reply-To: <replied@example.test>"_qs));
    // No recorded data line may be a Bcc header in any letter case, even though the Bcc address
    // was in the envelope.
    for (const QString &line : data)
        QVERIFY(!line.toLower().startsWith(u"bcc:"_qs));
}

QTEST_GUILESS_MAIN(tst_LoopbackServers)
#include "tst_LoopbackServers.moc"
