/*
 * Exercises the SMTP client in three ways: scripted loopback dialogues, the stage hook around the
 * end of the data, and the pure helpers for dot-stuffing and envelope addresses, plus delivery to
 * a real sink over STARTTLS and implicit TLS. In each script, "C:" lines are what the client must
 * send, "S:" lines are what the peer answers, "R:" lines are raw bytes written in one go, and "X"
 * ends the script. dialogue() and stages() call SMTPClient::send with the credentials "user" and
 * "secret", wait until the peer has played its whole script, and compare kindAndText of the
 * failure with the expected "kind: text", which is empty on success. Every scripted row also
 * requires the peer to have recorded no failures, so any unexpected client line fails the row.
 */
#include "LoopbackPeers.h"
#include "MailError.h"
#include "SMTPClient.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <QTest>

namespace {

// Shared by every row that signs in with PLAIN, so it must stay in step with the "user" and
// "secret" credentials that dialogue() and stages() pass to send.
const QString plainAuth = u"C: AUTH PLAIN AHVzZXIAc2VjcmV0"_qs; // NUL user NUL secret

QStringList greeting(const QString &mechanisms = u"PLAIN LOGIN"_qs)
{
    return {u"S: 220 mx ready"_qs, u"C~ EHLO "_qs, u"S: 250-mx"_qs, u"S: 250 AUTH "_qs + mechanisms};
}

// Notes each stage the client reaches; refuses the end of the data when told to.
QCoro::Task<void> noteStage(QStringList *stages, bool refuse, SMTPClient::Stage stage)
{
    // Records "endingData" for that stage and "accepted" for any other stage, so the list shows
    // the order in which the client reached them.
    stages->append(stage == SMTPClient::Stage::endingData ? u"endingData"_qs : u"accepted"_qs);
    // Throwing at endingData lets stages() check that the client stops before the terminating "."
    // and that the hook's error becomes the failure of the send.
    if (refuse && stage == SMTPClient::Stage::endingData)
        throw MailError::server(u"The outbox couldn't be saved."_qs);
    co_return;
}

} // namespace

// Each "_data" slot fills rows for the slot of the same name, which Qt Test then runs once per
// row; sink() runs against a real server, and the other slots use scripts or call helpers
// directly.
class tst_SMTPClient : public QObject {
    Q_OBJECT
private slots:
    void dialogue_data();
    void dialogue();
    void stages_data();
    void stages();
    void dotStuffing_data();
    void dotStuffing();
    void envelopeAddresses_data();
    void envelopeAddresses();
    void sink_data();
    void sink();
};

// Columns: the script, the sender, the recipients, whether a message is sent, OAuth, the outcome.
void tst_SMTPClient::dialogue_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<bool>("withMessage");
    QTest::addColumn<bool>("oauth");
    // Holds "kind: text" from kindAndText; it is empty in rows where the send must succeed.
    QTest::addColumn<QString>("expected");

    // The single recipient reused by rows that are not about recipients.
    const QStringList one{u"b@example.test"_qs};
    // The sender carries a leading space and a trailing newline and the recipient a trailing
    // space, yet MAIL FROM and RCPT TO show both trimmed. The message "Subject: x\n\n.dot" goes
    // out as "Subject: x\r\n\r\n..dot\r\n." because bare LFs become CRLF, the leading dot is
    // doubled and the terminating dot follows.
    QTest::newRow("delivered, addresses trimmed")
        << greeting() + QStringList{plainAuth, u"S: 235 ok"_qs, u"C: MAIL FROM:<a@example.test>"_qs, u"S: 250 ok"_qs,
                                    u"C: RCPT TO:<b@example.test>"_qs, u"S: 250 ok"_qs, u"C: DATA"_qs, u"S: 354 go"_qs,
                                    u"C: Subject: x\\r\\n\\r\\n..dot\\r\\n."_qs, u"S: 250 queued"_qs, u"C: QUIT"_qs,
                                    u"S: 221 bye"_qs}
        << u" a@example.test\n"_qs << QStringList{u"b@example.test "_qs} << true << false << u""_qs;
    QTest::newRow("second of three recipients refused")
        << greeting() + QStringList{plainAuth, u"S: 235 ok"_qs, u"C: MAIL FROM:<a@example.test>"_qs, u"S: 250 ok"_qs,
                                    u"C: RCPT TO:<b@example.test>"_qs, u"S: 250 ok"_qs, u"C: RCPT TO:<c@example.test>"_qs,
                                    u"S: 550 5.1.1 no such user"_qs}
        << u"a@example.test"_qs << QStringList{u"b@example.test"_qs, u"c@example.test"_qs, u"d@example.test"_qs}
        << true << false << u"server: Couldn’t add c@example.test: 550 5.1.1 no such user"_qs;
    // A 554 banner becomes a "connect" failure that keeps "5.3.2 go away" and drops the numeric
    // code.
    QTest::newRow("greeting refused") << QStringList{u"S: 554 5.3.2 go away"_qs} << u"a@example.test"_qs << one << true
                                      << false << u"connect: 5.3.2 go away"_qs;
    // "22" is shorter than a three-digit code, so the line is a protocol error quoted as received.
    QTest::newRow("reply line too short") << QStringList{u"S: 22"_qs} << u"a@example.test"_qs << one << true << false
                                          << u"protocolError: 22"_qs;
    // "220-first" continues the reply, and a bare "220" with no separator ends it. The
    // "AUTH=PLAIN" form is also accepted. With no message, the client only signs in and sends
    // QUIT, and the peer dropping instead of answering QUIT still counts as success.
    QTest::newRow("three-digit line ends the reply")
        << QStringList{u"S: 220-first"_qs, u"S: 220"_qs, u"C~ EHLO "_qs, u"S: 250 AUTH=PLAIN"_qs, plainAuth,
                       u"S: 235 ok"_qs, u"C: QUIT"_qs, u"X"_qs}
        << u""_qs << QStringList{} << false << false << u""_qs;
    // A 535 becomes an "auth" failure carrying the enhanced status and text without "535".
    QTest::newRow("535 gives the sign-in explanation")
        << greeting() + QStringList{plainAuth, u"S: 535 5.7.8 Authentication credentials invalid"_qs}
        << u"a@example.test"_qs << one << true << false << u"auth: 5.7.8 Authentication credentials invalid"_qs;
    // When only LOGIN is offered, the client sends "AUTH LOGIN" and answers each 334 prompt with
    // one encoded line before the 235.
    QTest::newRow("LOGIN when PLAIN is not offered")
        << greeting(u"LOGIN"_qs) + QStringList{u"C: AUTH LOGIN"_qs, u"S: 334 VXNlcm5hbWU6"_qs, u"C: dXNlcg=="_qs,
                                               u"S: 334 UGFzc3dvcmQ6"_qs, u"C: c2VjcmV0"_qs, u"S: 235 ok"_qs,
                                               u"C: QUIT"_qs, u"S: 221 bye"_qs}
        << u""_qs << QStringList{} << false << false << u""_qs;
    // When only an unusable mechanism is offered, no AUTH line is sent at all: the script ends
    // after the greeting and the failure explains why.
    QTest::newRow("no usable mechanism") << greeting(u"CRAM-MD5"_qs) << u""_qs << QStringList{} << false << false
                                         << u"auth: The SMTP server doesn't offer an authentication method this "
                                            u"account can use."_qs;
    // With oauth set, the client answers the 334 challenge with an empty line, and the outcome is
    // "tokenRefused" rather than the 535's own text.
    QTest::newRow("XOAUTH2 refused with a report")
        << greeting(u"XOAUTH2"_qs)
               + QStringList{u"C~ AUTH XOAUTH2 dXNlcj11c2VyAWF1dGg9QmVhcmVyIHNlY3JldAEB"_qs,
                             u"S: 334 eyJzdGF0dXMiOiI0MDEifQ=="_qs, u"C: "_qs, u"S: 535 5.7.8 no"_qs}
        << u""_qs << QStringList{} << false << true << u"tokenRefused: Microsoft said the sign-in has expired (401)."_qs;
    // The 5.7.139 reply is turned into a sentence about the organisation's setting instead of the
    // server's text.
    QTest::newRow("SMTP AUTH turned off by the organisation")
        << greeting(u"XOAUTH2"_qs)
               + QStringList{u"C~ AUTH XOAUTH2 "_qs,
                             u"S: 535 5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled"_qs}
        << u""_qs << QStringList{} << false << true
        << u"auth: Your organization turned off sending through SMTP for this mailbox. Ask your admin to allow "
           u"Authenticated SMTP for user."_qs;
    // When the connection ends right after the terminating dot, the client cannot know whether the
    // message went out, so the failure tells the user to check Sent before retrying.
    QTest::newRow("end of data not confirmed")
        << greeting() + QStringList{plainAuth, u"S: 235 ok"_qs, u"C: MAIL FROM:<a@example.test>"_qs, u"S: 250 ok"_qs,
                                    u"C: RCPT TO:<b@example.test>"_qs, u"S: 250 ok"_qs, u"C: DATA"_qs, u"S: 354 go"_qs,
                                    u"C: Subject: x\\r\\n\\r\\n..dot\\r\\n."_qs, u"X"_qs}
        << u"a@example.test"_qs << one << true << false
        << u"server: The server didn’t confirm delivery. Check Sent before retrying."_qs;
    // The sender "starttls" also works as a switch: dialogue() picks Security::starttls for it.
    // The 220 and an extra 250 line arrive in one write, and bytes that follow the STARTTLS reply
    // before TLS starts are refused.
    QTest::newRow("bytes after the STARTTLS reply are refused")
        << QStringList{u"S: 220 mx ready"_qs, u"C~ EHLO "_qs, u"S: 250 STARTTLS"_qs, u"C: STARTTLS"_qs,
                       u"R: 220 go ahead\\r\\n250 injected\\r\\n"_qs}
        << u"starttls"_qs << QStringList{} << false << false
        << u"protocolError: the server sent data before TLS started"_qs;
    // Must be rejected: a reply that grows without end holds the connection and fills memory.
    QTest::newRow("endless continuation lines")
        << QStringList{u"S: 220 mx ready"_qs, u"C~ EHLO "_qs, u"R: "_qs + u"250-EXTENSION\\r\\n"_qs.repeated(600)}
        << u""_qs << QStringList{} << false << false << u"protocolError: reply of too many lines"_qs;
    // A single continuation line of 5,000 bytes is refused as too long before any further reply is
    // read.
    QTest::newRow("reply line of 5,000 bytes")
        << QStringList{u"S: 220 mx ready"_qs, u"C~ EHLO "_qs, u"R: 250-"_qs + QString(5000, u'x') + u"\\r\\n"_qs}
        << u""_qs << QStringList{} << false << false << u"protocolError: line too long"_qs;
    // An empty script means the client must fail before connecting; dialogue() checks that the
    // peer was never reached.
    QTest::newRow("invalid sender, nothing sent") << QStringList{} << u"not an address"_qs << one << true << false
                                                  << u"server: Choose a valid sender address."_qs;
    // A recipient that embeds CR LF and a second RCPT command is refused as invalid before
    // anything is sent.
    QTest::newRow("recipient with a line break, nothing sent")
        << QStringList{} << u"a@example.test"_qs << QStringList{u"b@example.test>\r\nRCPT TO:<c@example.test"_qs}
        << true << false << u"server: Add valid recipient addresses before sending."_qs;
    // An empty recipient list with a message is refused the same way, also without connecting.
    QTest::newRow("no recipients") << QStringList{} << u"a@example.test"_qs << QStringList{} << true << false
                                   << u"server: Add valid recipient addresses before sending."_qs;
}

void tst_SMTPClient::dialogue()
{
    QFETCH(QStringList, script);
    QFETCH(QString, from);
    QFETCH(QStringList, to);
    QFETCH(bool, withMessage);
    QFETCH(bool, oauth);
    QFETCH(QString, expected);
    // The peer listens on loopback, plays the script and records any client line that doesn't
    // match.
    ScriptedPeer peer(script);
    // Only the "starttls" row uses STARTTLS; every other scripted row talks plain text.
    const Security security = from == u"starttls"_qs ? Security::starttls : Security::none;
    std::optional<QByteArray> message;
    // Rows without a message pass std::nullopt, and the client then signs in and sends QUIT
    // without MAIL FROM.
    if (withMessage)
        message = QByteArray("Subject: x\n\n.dot");
    // A failed send is turned into a value here, so it can be compared as text below.
    const auto error = failureOf(SMTPClient::send({u"127.0.0.1"_qs, peer.port(), security}, u"user"_qs, u"secret"_qs,
                                                  oauth, from, to, message, 3));
    // An empty script means the client must not connect at all.
    if (!script.isEmpty())
        spinUntil([&] { return peer.done(); }, 30'000);
    QCOMPARE(kindAndText(error), expected);
    // Any mismatch the peer noted shows up here as text, so a wrong or extra client line fails the
    // row even when the outcome matches.
    QCOMPARE(peer.failures.join(u"\n"_qs), QString());
    // With no script the peer must never have been connected to; otherwise it must have played
    // every line.
    QVERIFY(script.isEmpty() ? !peer.connected() : peer.done());
}

// The stages a caller records around the end of the data, and the refusal of the first one.
void tst_SMTPClient::stages_data()
{
    // The script lines after the 354 reply; the shared prefix up to DATA is built in stages().
    QTest::addColumn<QStringList>("ending");
    // When true, the hook throws at endingData.
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QStringList>("stages");
    QTest::addColumn<QString>("expected");
    // The body stops before the terminating dot so that each row adds "C: ." itself, and the
    // refused row can leave it out.
    const QStringList body{u"C: Subject: x\\r\\n\\r\\n..dot"_qs};
    // The hook sees endingData before the dot is sent and "accepted" after the 250.
    QTest::newRow("accepted") << body + QStringList{u"C: ."_qs, u"S: 250 queued"_qs, u"C: QUIT"_qs, u"S: 221 bye"_qs}
                              << false << QStringList{u"endingData"_qs, u"accepted"_qs} << u""_qs;
    // A 554 after the data stops the stages at endingData, and unlike the greeting row, the
    // failure keeps the code: "554 5.7.1 rejected".
    QTest::newRow("refused at the end of the data")
        << body + QStringList{u"C: ."_qs, u"S: 554 5.7.1 rejected"_qs} << false << QStringList{u"endingData"_qs}
        << u"server: 554 5.7.1 rejected"_qs;
    // A dropped connection after the dot gives the same "didn’t confirm delivery" failure as in
    // dialogue().
    QTest::newRow("connection lost before the answer") << body + QStringList{u"C: ."_qs, u"X"_qs} << false
                                                       << QStringList{u"endingData"_qs}
                                                       << u"server: The server didn’t confirm delivery. Check Sent "
                                                          u"before retrying."_qs;
    // The peer records a "." sent after the body as a failure.
    QTest::newRow("stage refused: no end of data") << body << true << QStringList{u"endingData"_qs}
                                                   << u"server: The outbox couldn't be saved."_qs;
}

void tst_SMTPClient::stages()
{
    QFETCH(QStringList, ending);
    QFETCH(bool, refuse);
    QFETCH(QStringList, stages);
    QFETCH(QString, expected);
    // Greeting, PLAIN sign-in, one sender and one recipient up to the 354, followed by the row's
    // ending.
    ScriptedPeer peer(greeting() + QStringList{plainAuth, u"S: 235 ok"_qs, u"C: MAIL FROM:<a@example.test>"_qs,
                                               u"S: 250 ok"_qs, u"C: RCPT TO:<b@example.test>"_qs, u"S: 250 ok"_qs,
                                               u"C: DATA"_qs, u"S: 354 go"_qs}
                      + ending);
    QStringList reached;
    // Every stage the client reports is appended to reached through noteStage, which also throws
    // when the row refuses.
    const SMTPClient::StageHook hook = [&reached, refuse](SMTPClient::Stage stage) {
        return noteStage(&reached, refuse, stage);
    };
    // OAuth is off and the message matches the body line of the script; the hook is passed as the
    // last argument.
    const auto error = failureOf(SMTPClient::send({u"127.0.0.1"_qs, peer.port(), Security::none}, u"user"_qs,
                                                  u"secret"_qs, false, u"a@example.test"_qs, {u"b@example.test"_qs},
                                                  QByteArray("Subject: x\n\n.dot"), 3, hook));
    spinUntil([&] { return peer.done(); }, 30'000);
    QCOMPARE(kindAndText(error), expected);
    QCOMPARE(reached, stages);
    QVERIFY(peer.done());
    // Give a "." that should not have come the time to arrive.
    spinUntil([] { return false; }, 200);
    // This is checked only after the extra wait, so a "." sent despite the refusal would appear as
    // a peer failure.
    QCOMPARE(peer.failures.join(u"\n"_qs), QString());
}

// The rows show that LF, CR, CRLF and LF CR each end a line and come out as CRLF, that a dot at
// the start of any line is doubled, and that a missing final line end is added.
void tst_SMTPClient::dotStuffing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("bare LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("dot at line start") << QByteArray(".a\r\n.\r\nb.c") << QByteArray("..a\r\n..\r\nb.c\r\n");
    // A lone CR ends the line, so the dot after it starts a new line and is doubled: "a\r.b"
    // becomes "a\r\n..b\r\n".
    QTest::newRow("lone CR ends a line before the dot") << QByteArray("a\r.b") << QByteArray("a\r\n..b\r\n");
    // "\r\r\n" is a lone CR followed by a CRLF, which makes two line ends and so an empty second
    // line.
    QTest::newRow("CR CR LF is two line ends") << QByteArray("a\r\r\n") << QByteArray("a\r\n\r\n");
    QTest::newRow("lone CR at the end") << QByteArray("a\r") << QByteArray("a\r\n");
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\r.b") << QByteArray("a\r\n\r\n..b\r\n");
    // Even empty input gets one line end, so "." never directly follows DATA.
    QTest::newRow("empty") << QByteArray() << QByteArray("\r\n");
    QTest::newRow("one byte") << QByteArray(".") << QByteArray("..\r\n");
}

void tst_SMTPClient::dotStuffing()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    // dotStuffed doesn't add the terminating ".": the outputs end at the last CRLF, while the
    // scripts show the dot after it.
    QCOMPARE(SMTPClient::dotStuffed(input), output);
}

void tst_SMTPClient::envelopeAddresses_data()
{
    // The raw address given to envelopeAddress.
    QTest::addColumn<QString>("address");
    // The address sent in the envelope, or "-" where envelopeAddress refuses it.
    QTest::addColumn<QString>("sent");
    // Surrounding spaces and the newline are trimmed and the address is kept.
    QTest::newRow("trimmed") << u"  a@example.test \n"_qs << u"a@example.test"_qs;
    QTest::newRow("inner space") << u"a b@example.test"_qs << u"-"_qs;
    QTest::newRow("angle bracket in the domain") << u"a@example.test>"_qs << u"-"_qs;
    QTest::newRow("CR LF in the domain") << u"a@exa\r\nmple.test"_qs << u"-"_qs;
    QTest::newRow("NUL") << u"a@example.te\0st"_qs << u"-"_qs;
    // A domain without a dot is refused.
    QTest::newRow("no domain dot") << u"a@localhost"_qs << u"-"_qs;
}

void tst_SMTPClient::envelopeAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, sent);
    // value_or maps a refused address (nullopt) to "-", so accepted and refused rows share one
    // column.
    QCOMPARE(SMTPClient::envelopeAddress(address).value_or(u"-"_qs), sent);
}

// Against the aiosmtpd sink: STARTTLS and implicit TLS, PLAIN and XOAUTH2, a refused recipient.
void tst_SMTPClient::sink_data()
{
    QTest::addColumn<bool>("implicitTLS");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("oauth");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QString>("expected");
    // The sink accepts the pairs in the successful rows and refuses "stale" and "nope", as their
    // expected failures show.
    const QStringList one{u"bob@example.test"_qs};
    QTest::newRow("STARTTLS, PLAIN") << false << u"alice"_qs << u"alice-pw-1"_qs << false << one << u""_qs;
    QTest::newRow("implicit TLS, PLAIN") << true << u"bob"_qs << u"bob-pw-2"_qs << false << one << u""_qs;
    QTest::newRow("XOAUTH2") << true << u"alice"_qs << u"good-token-alice"_qs << true << one << u""_qs;
    QTest::newRow("XOAUTH2 refused") << true << u"alice"_qs << u"stale"_qs << true << one
                                     << u"tokenRefused: Microsoft said the sign-in has expired (401)."_qs;
    QTest::newRow("wrong password") << false << u"alice"_qs << u"nope"_qs << false << one
                                    << u"auth: 5.7.8 Authentication credentials invalid"_qs;
    // The first recipient is accepted and the second is refused by the sink, so nothing is
    // spooled.
    QTest::newRow("refused recipient")
        << false << u"alice"_qs << u"alice-pw-1"_qs << false
        << QStringList{u"bob@example.test"_qs, u"nobody@example.test"_qs}
        << u"server: Couldn’t add nobody@example.test: 550 5.1.1 <nobody@example.test>: Recipient address rejected"_qs;
}

void tst_SMTPClient::sink()
{
    // Both are static, so the sink is started once and shared by every row; each row therefore
    // counts its own spool entries.
    static SmtpSink sinkPeer;
    static const PeerStart sinkStart = sinkPeer.start();
    WRENFIELD_REQUIRE_PEER(sinkStart);
    QFETCH(bool, implicitTLS);
    QFETCH(QString, user);
    QFETCH(QString, secret);
    QFETCH(bool, oauth);
    QFETCH(QStringList, to);
    QFETCH(QString, expected);
    // Implicit TLS and STARTTLS use separate sink ports, each paired with its Security mode.
    const ServerConfig config{u"127.0.0.1"_qs, implicitTLS ? sinkPeer.tlsPort : sinkPeer.starttlsPort,
                              implicitTLS ? Security::tls : Security::starttls};
    // Bare LFs, lines beginning with a dot, no final line end.
    const QByteArray message("From: alice@example.test\nTo: bob@example.test\nSubject: dots\n\n.leading dot\n..two\n"
                             "middle . dot\r\nlast line");
    // The spool size before sending, so the row checks only its own delivery.
    const qsizetype before = sinkPeer.spool().size();
    const auto error = failureOf(SMTPClient::send(config, user, secret, oauth, u"alice@example.test"_qs, to, message, 5));
    QCOMPARE(kindAndText(error), expected);
    const auto spool = sinkPeer.spool();
    if (!expected.isEmpty()) {
        // A failed send must leave nothing new in the spool.
        QCOMPARE(spool.size(), before);
        return;
    }
    QCOMPARE(spool.size(), before + 1);
    // All line ends become CRLF: CRLF is first folded to LF so that it is not doubled, and every
    // LF is then expanded. The appended "\r\n" is the line end the client adds after "last line".
    // The spooled copy shows single leading dots, so the stuffing is undone on receipt.
    QByteArray normalised = message;
    normalised.replace("\r\n", "\n").replace("\n", "\r\n");
    QCOMPARE(spool.last(), normalised + "\r\n");
}

// Runs without a GUI application, since no GUI class is used.
QTEST_GUILESS_MAIN(tst_SMTPClient)
#include "tst_SMTPClient.moc"
