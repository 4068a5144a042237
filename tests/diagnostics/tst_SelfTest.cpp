// The sign-in self check's frame (line format, summary, exit status) and its groups with an
// in-memory keychain: every check passes, in the run's order, and nothing of the run stays stored.
// The same run against the real Secret Service is the CTest test "selftest-auth".
#include "ConsoleChecks.h"
#include "SelfTest.h"

#include "Keychain.h"
#include "KeychainStatus.h"
#include "MemoryKeychainBackend.h"
#include "OAuthEndpoints.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Drives a coroutine task to completion from synchronous test code. The task is wrapped in another
// that sets a flag and quits the loop, and the loop runs only if the task has not already
// finished.
void runTask(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    // The lambda captures nothing and takes the task, flag and loop as parameters, so the
    // coroutine frame holds them itself rather than depending on the lambda object.
    auto finish = [](QCoro::Task<> inner, bool &flag, QEventLoop &events) -> QCoro::Task<> {
        co_await std::move(inner);
        flag = true;
        events.quit();
    };
    QCoro::Task<> wrapped = finish(std::move(task), done, loop);
    // A task that finished without suspending has already set done. Running exec then would only
    // wait for the timeout.
    if (!done) {
        // Quits after 120 000 ms (two minutes) if the task never finishes, and the QVERIFY2 below
        // then fails.
        QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A failure here is recorded against the current test function but returns only from runTask,
    // so the caller carries on.
    QVERIFY2(done, "the group did not finish");
}

// A token endpoint on loopback that gives every request the same answer.
class FixedTokenEndpoint : public QObject {
public:
    // listen with no port gets a free loopback port from the system. Each accepted socket is
    // answered through readyRead.
    FixedTokenEndpoint(int status, QByteArray json) : m_status(status), m_json(std::move(json))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    // Built from the port the server actually got. answer never looks at the path.
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/token"_qs.arg(m_server.serverPort())); }
    // Counts complete requests that were answered.
    int requests = 0;

private:
    // Collects bytes per socket until the headers and a Content-Length body have arrived, then
    // answers once. For example, a blank line found at index 100 with Content-Length 30 needs 100
    // + 4 + 30 = 134 bytes.
    void answer(QTcpSocket *socket)
    {
        QByteArray &seen = m_seen[socket];
        seen += socket->readAll();
        // Until the blank line that ends the headers has arrived, wait for more data.
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &header : seen.left(end).split('\n')) {
            // Header names are matched case-insensitively. 15 is the length of "content-length:",
            // and trimmed() drops the "\r" left by splitting on "\n". With no such header, length
            // stays 0.
            if (header.toLower().startsWith("content-length:"))
                length = header.mid(15).trimmed().toLongLong();
        }
        if (seen.size() < end + 4 + length)
            return;
        ++requests;
        // Dropping the buffer once answered keeps m_seen from holding finished sockets.
        m_seen.remove(socket);
        // The reason phrase is just "X". Every request gets the same status and JSON body, with
        // Connection: close.
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(m_json.size()) + "\r\nConnection: close\r\n\r\n" + m_json);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_status;
    QByteArray m_json;
    // Partial request bytes per socket, kept across readyRead calls.
    QHash<QTcpSocket *, QByteArray> m_seen;
};

// Drops the six-character "PASS  " or "FAIL  " prefix and anything from "  —  " on, so "PASS
// Title  —  port 5" gives "Title".
QString titleOf(const QString &line)
{
    return line.mid(6).section(u"  —  "_qs, 0, 0);
}

}

// Covers the line and summary format, the whole run in order against an in-memory keychain,
// failing keychain writes, and how the token endpoint check judges three fixed answers.
class tst_SelfTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineFormat_data();
    void lineFormat();
    void summaryAndStatus_data();
    void summaryAndStatus();
    void wholeRunPassesInOrder();
    void keychainWriteFailuresAreReported();
    void tokenEndpointAnswers_data();
    void tokenEndpointAnswers();

private:
    // Lines the checks print, collected through the output hook set in init.
    QStringList m_lines;
    // Installed as Keychain's backend and kept here, so tests can set failWrites and inspect what
    // stays in items.
    std::shared_ptr<MemoryKeychainBackend> m_backend;
};

void tst_SelfTest::init()
{
    m_lines.clear();
    // Resets the failure count so each test starts from zero, which lineFormat relies on when it
    // expects 0 or 1.
    SelfTest::resetForTesting();
    ConsoleChecks::setOutputForTesting([this](const QString &line) { m_lines.append(line); });
    m_backend = std::make_shared<MemoryKeychainBackend>();
    // Keychain is reset before the fresh backend goes in, so no state carries over from an earlier
    // test.
    Keychain::resetForTesting();
    Keychain::setBackend(m_backend);
}

void tst_SelfTest::cleanup()
{
    // An empty function removes the hook, so later output no longer reaches m_lines.
    ConsoleChecks::setOutputForTesting({});
}

void tst_SelfTest::lineFormat_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("failures");
    // The line is PASS or FAIL, two spaces and the title. "  —  " and the detail follow only when
    // the detail is not empty.
    QTest::newRow("passed, no detail") << true << QString() << u"PASS  Title"_qs << 0;
    QTest::newRow("passed, detail") << true << u"port 5"_qs << u"PASS  Title  —  port 5"_qs << 0;
    QTest::newRow("failed, no detail") << false << QString() << u"FAIL  Title"_qs << 1;
    const QString longDetail(300, u'x');
    // A failed line keeps a 300-character detail in full, while wholeRunPassesInOrder shows a
    // passing detail that ends in "…".
    QTest::newRow("failed, long detail kept whole") << false << longDetail << u"FAIL  Title  —  "_qs + longDetail << 1;
}

void tst_SelfTest::lineFormat()
{
    QFETCH(bool, ok);
    QFETCH(QString, detail);
    QFETCH(QString, line);
    QFETCH(int, failures);
    SelfTest::check(u"Title"_qs, ok, detail);
    QCOMPARE(m_lines, QStringList{line});
    // Only failed checks raise the failure count.
    QCOMPARE(SelfTest::failures(), std::int64_t(failures));
}

void tst_SelfTest::summaryAndStatus_data()
{
    QTest::addColumn<qint64>("failures");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("status");
    QTest::newRow("none") << qint64(0) << u"\nAll checks passed."_qs << 0;
    QTest::newRow("two") << qint64(2) << u"\n2 check(s) failed."_qs << 2;
    // As in the feature run, the status caps at 100 while the summary keeps the real count.
    QTest::newRow("saturates") << qint64(150) << u"\n150 check(s) failed."_qs << 100;
}

void tst_SelfTest::summaryAndStatus()
{
    QFETCH(qint64, failures);
    QFETCH(QString, summary);
    QFETCH(int, status);
    QCOMPARE(SelfTest::summary(failures), summary);
    QCOMPARE(ConsoleChecks::exitStatus(failures), status);
}

void tst_SelfTest::wholeRunPassesInOrder()
{
    runTask(SelfTest::runAll(false));
    const QStringList expected{
        u"PKCE S256 challenge matches RFC 7636"_qs,
        u"PKCE verifier is 43 url-safe characters"_qs,
        u"ID token gives the address and name"_qs,
        u"Google URL: loopback redirect, PKCE, offline, mail scope"_qs,
        u"Microsoft URL: localhost redirect, IMAP + SMTP + offline_access"_qs,
        u"Loopback listener via 127.0.0.1 takes the code and ignores /favicon.ico"_qs,
        u"Loopback listener via localhost takes the code and ignores /favicon.ico"_qs,
        u"Loopback listener turns away a wrong state and keeps waiting for the real answer"_qs,
        u"Cancelling in the browser is a cancel"_qs,
        u"Gmail OAuth: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Outlook OAuth: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Microsoft 365 OAuth: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"iCloud password: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Yahoo password: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"AOL password: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Fastmail password: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Zoho password: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Proton Mail password: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Any IMAP password: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Rejected IMAP credentials stop account verification"_qs,
        u"Unsupported SMTP auth produces a send warning"_qs,
        u"Wrong SMTP password produces a send warning after successful IMAP"_qs,
        u"Gmail password: IMAP signs in and lists folders, SMTP verifies without sending"_qs,
        u"Existing Outlook.com accounts use the personal SMTP endpoint"_qs,
        u"Microsoft 365 accounts keep the Exchange Online endpoint"_qs,
        u"Microsoft sign-in recovers a usable address and recognizes the personal tenant"_qs,
        u"Other IMAP uses the known Yahoo servers when the address is a Yahoo account"_qs,
        u"Gmail accepts a grouped app password, while other providers retain literal password spaces"_qs,
        u"Outlook’s mailbox error offers the personal IMAP setting and work-account admin guidance"_qs,
        u"Related Microsoft mailbox errors use recovery, while invalid tokens and other hosts keep normal handling"_qs,
        u"invalid_grant / consent / MFA end the sign-in; a bad client doesn't"_qs,
        u"Granted scopes: Gmail unticked is caught, full grants pass"_qs,
        u"Keychain updates a secret in place and removes it"_qs,
        u"Old settings keep what they can (unknown appearance falls back, the rest stays)"_qs,
        u"Accounts saved by an older version are all kept"_qs,
        u"A token without a refresh token asks to sign in again"_qs,
        u"A normal refresh replaces its previous Keychain token"_qs,
        u"An old refresh can't overwrite a newer sign-in"_qs,
        u"A refresh can't restore the Keychain token of a removed account"_qs,
    };
    QStringList titles;
    // Titles are compared without their details, so the order is checked independently of the
    // detail text.
    for (const QString &line : std::as_const(m_lines))
        titles.append(titleOf(line));
    QCOMPARE(titles, expected);
    // Every line must be a pass, and the failure count must agree.
    for (const QString &line : std::as_const(m_lines))
        QVERIFY2(line.startsWith(u"PASS  "_qs), qPrintable(line));
    QCOMPARE(SelfTest::failures(), std::int64_t(0));
    // Passing lines carry their detail too.
    QCOMPARE(m_lines.first(), u"PASS  PKCE S256 challenge matches RFC 7636  —  E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_qs);
    // The fourth line, the Google URL check, has its detail shortened to end in an ellipsis.
    QVERIFY(m_lines.at(3).endsWith(u'…'));
    // Index 32 is the keychain check and index 34 the older-accounts check; both details are fixed
    // strings.
    QCOMPARE(m_lines.at(32), u"PASS  Keychain updates a secret in place and removes it  —  second"_qs);
    QCOMPARE(m_lines.at(34), u"PASS  Accounts saved by an older version are all kept  —  2"_qs);
    // Nothing of the run stays in the keychain.
    for (auto it = m_backend->items.cbegin(); it != m_backend->items.cend(); ++it)
        QVERIFY2(!it.key().first.contains(u"selftest:"_qs) && !it.key().second.contains(u"selftest:"_qs), qPrintable(it.key().second));
}

void tst_SelfTest::keychainWriteFailuresAreReported()
{
    // Every keychain write in this test fails with ioError.
    m_backend->failWrites = KeychainStatus::ioError;
    runTask(SelfTest::keychain());
    runTask(SelfTest::refreshTokens(SelfTest::itemName()));
    // Three lines come out. The keychain group prints one failed line, and the refresh group
    // prints two: the no-refresh-token check still passes despite the failing writes, while the
    // updates check fails.
    QCOMPARE(m_lines.size(), 3);
    QVERIFY2(m_lines.at(0).startsWith(u"FAIL  Keychain write  —  "_qs), qPrintable(m_lines.at(0)));
    QVERIFY2(m_lines.at(1).startsWith(u"PASS  A token without a refresh token asks to sign in again  —  Google "_qs), qPrintable(m_lines.at(1)));
    QVERIFY2(m_lines.at(2).startsWith(u"FAIL  Refresh Keychain updates  —  "_qs), qPrintable(m_lines.at(2)));
    // Two failures are counted, one per failed line.
    QCOMPARE(SelfTest::failures(), std::int64_t(2));
}

void tst_SelfTest::tokenEndpointAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("lines");
    const QString google = u"Google token endpoint rejects a synthetic request  —  "_qs;
    const QString microsoft = u"Microsoft token endpoint rejects a synthetic request  —  "_qs;
    // Both providers rejecting with invalid_client is a pass.
    QTest::newRow("bad client") << 401 << QByteArray(R"({"error":"invalid_client"})")
                                << QStringList{u"PASS  "_qs + google + u"invalid_client"_qs, u"PASS  "_qs + microsoft + u"invalid_client"_qs};
    // Microsoft may judge the dummy refresh token first; Google should never get that far.
    QTest::newRow("bad grant") << 400 << QByteArray(R"({"error":"invalid_grant"})")
                               << QStringList{u"FAIL  "_qs + google + u"invalid_grant"_qs, u"PASS  "_qs + microsoft + u"invalid_grant"_qs};
    // A 200 answer carrying a token means the request was accepted, so both checks fail with "it
    // accepted".
    QTest::newRow("accepted") << 200 << QByteArray(R"({"access_token":"x","expires_in":3600})")
                              << QStringList{u"FAIL  "_qs + google + u"it accepted"_qs, u"FAIL  "_qs + microsoft + u"it accepted"_qs};
}

void tst_SelfTest::tokenEndpointAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, json);
    QFETCH(QStringList, lines);
    FixedTokenEndpoint endpoint(status, json);
    // Points only the token URL of both providers at the same fixed endpoint and keeps their other
    // endpoints.
    for (const OAuthProvider provider : {OAuthProvider::google, OAuthProvider::microsoft}) {
        OAuthEndpoints endpoints = OAuthEndpoints::of(provider);
        endpoints.token = endpoint.url();
        OAuthEndpoints::overrideForTesting(provider, endpoints);
    }
    runTask(SelfTest::checkTokenEndpoints(u"v"_qs));
    // The overrides are cleared before any compare, so a failing QCOMPARE cannot return with them
    // still in place for later tests.
    OAuthEndpoints::overrideForTesting(OAuthProvider::google, std::nullopt);
    OAuthEndpoints::overrideForTesting(OAuthProvider::microsoft, std::nullopt);
    QCOMPARE(m_lines, lines);
    // Exactly one request per provider.
    QCOMPARE(endpoint.requests, 2);
}

QTEST_GUILESS_MAIN(tst_SelfTest)
#include "tst_SelfTest.moc"
