/*
 * Tests provider detection from an address, the fixed presets per provider, autoconfig discovery
 * and its candidate URLs, and the parsing of fetched autoconfig XML. It also tests app-password
 * normalisation and the bounds on downloading an autoconfig document. Detection and presets are
 * plain lookups. discover settles at once when a preset exists, and parsing a document yields a
 * pair of incoming and outgoing ServerConfig values. Asynchronous calls run to completion through
 * TestSupport::run. boundedDocument serves scripted HTTP responses through StreamingPeer to check
 * that oversized, endless or trickling bodies give no document.
 */
#include "AutoconfigParser.h"
#include "ProviderPresets.h"
#include "StreamingPeer.h"
#include "TestSupport.h"

#include <QTest>

class tst_ProviderPresets : public QObject {
    Q_OBJECT
private slots:
    void detect_data();
    void detect();
    void presets();
    void discoverWithPresetMakesNoRequest();
    void discoverWithoutDomain();
    void candidates();
    void autoconfig_data();
    void autoconfig();
    void normalizePassword();
    void boundedDocument_data();
    void boundedDocument();
};

void tst_ProviderPresets::detect_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("kind");
    // Domain matching ignores case, national Yahoo and Hotmail domains map to their provider
    // family, and unknown domains fall back to plain imap.
    QTest::newRow("Gmail in capitals") << u"Ann@GMAIL.com"_qs << u"gmail"_qs;
    QTest::newRow("Yahoo national domain") << u"a@yahoo.co.in"_qs << u"yahoo"_qs;
    QTest::newRow("Hotmail France") << u"a@hotmail.fr"_qs << u"outlook"_qs;
    QTest::newRow("company domain") << u"a@example.test"_qs << u"imap"_qs;
    // The row expects gmail for "gmail.com@", so detection still finds a provider when the at sign
    // comes last.
    QTest::newRow("nothing after the at sign") << u"gmail.com@"_qs << u"gmail"_qs;
    QTest::newRow("Proton") << u"a@pm.me"_qs << u"proton"_qs;
}

void tst_ProviderPresets::detect()
{
    QFETCH(QString, email);
    QFETCH(QString, kind);
    QCOMPARE(rawValue(ProviderPresets::detect(email)), kind);
}

void tst_ProviderPresets::presets()
{
    // Generic IMAP has no preset, so callers must check the result before dereferencing it, as the
    // lines below do for the known kinds.
    QVERIFY(!ProviderPresets::preset(ProviderKind::imap));
    const auto outlook = *ProviderPresets::preset(ProviderKind::outlook);
    const auto work = *ProviderPresets::preset(ProviderKind::microsoft365);
    // The two Microsoft kinds share the incoming server but differ in outgoing host, and neither
    // has a password page link.
    QCOMPARE(outlook.imap, work.imap);
    QVERIFY(outlook.smtp.host != work.smtp.host);
    QCOMPARE(outlook.smtp.port, 587);
    QCOMPARE(work.smtp.security, Security::starttls);
    QVERIFY(!outlook.passwordURL && !work.passwordURL);
    const auto proton = *ProviderPresets::preset(ProviderKind::proton);
    // The proton preset points to a STARTTLS port on loopback rather than to a remote host.
    QCOMPARE(proton.imap, (ServerConfig{u"127.0.0.1"_qs, 1143, Security::starttls}));
    QCOMPARE(ProviderPresets::preset(ProviderKind::gmail)->smtp.port, 465);
}

void tst_ProviderPresets::discoverWithPresetMakesNoRequest()
{
    // A request would leave the task waiting for its reply; a preset ends it before any event runs.
    auto task = ProviderPresets::discover(u"a@icloud.com"_qs, 0.001);
    // isReady right after the call shows that the preset path finishes without suspending.
    QVERIFY(task.isReady());
    const auto found = TestSupport::run(std::move(task));
    QVERIFY(found);
    QCOMPARE(found->first, ProviderPresets::preset(ProviderKind::icloud)->imap);
}

void tst_ProviderPresets::discoverWithoutDomain()
{
    // An empty address has no domain, so discovery yields nothing.
    QVERIFY(!TestSupport::run(ProviderPresets::discover(u""_qs, 0.001)));
}

void tst_ProviderPresets::candidates()
{
    // The local part is percent-encoded (+ becomes %2B) and keeps its case in the query, while the
    // domain is lowercased in the host and the path.
    const QStringList urls = ProviderPresets::candidateURLs(u"first+tag@Example.TEST"_qs);
    QCOMPARE(urls.size(), 2);
    QCOMPARE(urls[0], u"https://autoconfig.example.test/mail/config-v1.1.xml?emailaddress=first%2Btag@Example.TEST"_qs);
    QVERIFY(urls[1].endsWith(u"/v1.1/example.test"_qs));
}

void tst_ProviderPresets::autoconfig_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("result");
    const QByteArray smtp = R"(<outgoingServer type="smtp"><hostname>smtp.%EMAILDOMAIN%</hostname><port>587</port>
        <socketType>starttls</socketType></outgoingServer>)";
    QTest::newRow("POP3 first, IMAP second")
        << R"(<clientConfig><emailProvider><incomingServer type="pop3"><hostname>pop.x</hostname></incomingServer>
             <incomingServer type="imap"><hostname> %EMAILLOCALPART%.imap.%EMAILDOMAIN% </hostname><port>x</port>
             <socketType>SSL</socketType></incomingServer>)" + smtp + "</emailProvider></clientConfig>"
        << u"ann.imap.example.test:993:tls smtp.example.test:587:starttls"_qs;
    // A missing outgoing hostname empties the whole result, not just the outgoing half.
    QTest::newRow("outgoing server without hostname")
        << QByteArray(R"(<c><incomingServer type="imap"><hostname>i</hostname></incomingServer>
             <outgoingServer type="smtp"><port>25</port></outgoingServer></c>)")
        << u"-"_qs;
    // Only the local-part and domain placeholders are substituted, and a leading '+' on the port
    // is accepted.
    QTest::newRow("other placeholders stay; plain becomes STARTTLS")
        << R"(<c><incomingServer type="imap"><hostname>%EMAILADDRESS%.x</hostname><socketType>plain</socketType>
             <port>+143</port></incomingServer>)" + smtp + "</c>"
        << u"%EMAILADDRESS%.x:143:starttls smtp.example.test:587:starttls"_qs;
    // Must be rejected: a fetched document choosing a port on this machine, where any certificate is
    // taken, to receive the password.
    for (const char *loopback : {"127.0.0.1", "localhost", "::1"})
        QTest::addRow("%s with plain drops the document", loopback)
            << R"(<c><incomingServer type="imap"><hostname>)" + QByteArray(loopback)
                + "</hostname><socketType>PLAIN</socketType><port>1143</port></incomingServer>" + smtp + "</c>"
            << u"-"_qs;
    // A loopback host is refused for the outgoing server as well, even with SSL.
    QTest::newRow("loopback outgoing server drops the document")
        << QByteArray(R"(<c><incomingServer type="imap"><hostname>i</hostname></incomingServer><outgoingServer type="smtp">
             <hostname>127.0.0.1</hostname><port>1025</port><socketType>SSL</socketType></outgoingServer></c>)")
        << u"-"_qs;
    // Truncated XML yields no result.
    QTest::newRow("malformed XML") << QByteArray("<c><incomingServer type=\"imap\">") << u"-"_qs;
    // Must be rejected: a port that would wrap to another one.
    const char *outOfRange[] = {"0", "65536", "-993", "4295033449"};
    for (const char *port : outOfRange) {
        QTest::addRow("port %s drops the document", port)
            << R"(<c><incomingServer type="imap"><hostname>i</hostname><port>)" + QByteArray(port)
                + "</port></incomingServer>" + smtp + "</c>"
            << u"-"_qs;
    }
    // 65535 is the highest port kept, and with no socketType the incoming server is reported as
    // tls.
    QTest::newRow("highest port kept")
        << R"(<c><incomingServer type="imap"><hostname>i</hostname><port>65535</port></incomingServer>)" + smtp
            + "</c>"
        << u"i:65535:tls smtp.example.test:587:starttls"_qs;
}

void tst_ProviderPresets::autoconfig()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, result);
    const auto found = AutoconfigParser::parse(document, u"ann@example.test"_qs);
    // Each config prints as host:port:security, so a single string compares both servers.
    auto show = [](const ServerConfig &c) {
        return c.host + u':' + QString::number(c.port) + u':' + rawValue(c.security);
    };
    QCOMPARE(found ? show(found->first) + u' ' + show(found->second) : u"-"_qs, result);
}

void tst_ProviderPresets::normalizePassword()
{
    // Spaces are removed only for gmail; for yahoo the password comes back unchanged.
    QCOMPARE(ProviderPresets::normalizePassword(u"abcd efgh ijkl mnop"_qs, ProviderKind::gmail), u"abcdefghijklmnop"_qs);
    QCOMPARE(ProviderPresets::normalizePassword(u"abcd efgh ijkl mnop"_qs, ProviderKind::yahoo),
             u"abcd efgh ijkl mnop"_qs);
}

void tst_ProviderPresets::boundedDocument_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<bool>("read");
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n";
    const QByteArray document = "<clientConfig></clientConfig>";
    // The small document declares its exact length and must be read in full.
    QTest::newRow("small document") << ok + "Content-Length: " + QByteArray::number(document.size()) + "\r\n\r\n" + document
                                    << QByteArray() << 1000 << true;
    // Must be rejected: each of these would hold the lookup and fill memory for as long as the peer likes.
    QTest::newRow("endless document") << ok + "\r\n<clientConfig>" << QByteArray("<x/>").repeated(16 * 1024) << 1 << false;
    // The declared length alone is over the bound, so the document must be refused even though
    // only a few bytes follow.
    QTest::newRow("declared length over the bound") << ok + "Content-Length: 4000000000\r\n\r\n<clientConfig>"
                                                    << QByteArray("<x/>") << 100 << false;
    // Each byte arrives before a stall would be detected, so the read must still give up rather
    // than wait for the endless trickle.
    QTest::newRow("a byte at a time, under the stall time-out") << ok + "\r\n<clientConfig>" << QByteArray(" ") << 200 << false;
}

void tst_ProviderPresets::boundedDocument()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    QFETCH(int, everyMs);
    QFETCH(bool, read);
    StreamingPeer peer(head, piece, everyMs);
    // Only presence is compared: any body that breaks a bound must give nullopt, not a partial
    // document.
    const std::optional<QByteArray> answer = TestSupport::run(ProviderPresets::autoconfigDocument(peer.url(u"/mail/config-v1.1.xml"_qs), 2));
    QCOMPARE(answer.has_value(), read);
}

QTEST_GUILESS_MAIN(tst_ProviderPresets)
#include "tst_ProviderPresets.moc"
