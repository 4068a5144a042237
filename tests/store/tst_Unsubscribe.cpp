/*
 * Drives the store's unsubscriber through its three routes: a one-click POST over HTTPS, a request
 * mail sent through the account's engine, and opening the address in the browser. Each test checks
 * what was sent, which toast and unsubscribed activity entry the route left, and where a one-click
 * request may go. HttpsPeer serves as the list's web server on loopback, SendingEngine records
 * outgoing request messages and can fail or deliver them, and this object is the http and https
 * URL handler, so browser opens are only recorded. init builds a fresh store before each test and
 * lets one-click reach loopback, while refusedHosts uses a separate OneClickUnsubscribe with its
 * own policy.
 */
#include "LoopbackPeers.h"
#include "MIMEBuilder.h"
#include "MailError.h"
#include "MailStore.h"
#include "Persistence.h"
#include "QuietEngine.h"
#include "RunTask.h"
#include "SMTPClient.h"
#include "SavedState.h"
#include "StoreFixtures.h"
#include "TestModes.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An HTTPS server on 127.0.0.1 with a certificate made for the run, trusted by this process only. It
// records each request and answers from a table of paths: a status and, for redirects, a Location.
class HttpsPeer : public QObject {
public:
    // Method and path come from the request line, the content type from its header, and the body
    // is exactly Content-Length bytes after the blank line.
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };
    // answers.value gives a default Answer for a path not in the table, so an unlisted path is
    // answered 200 with no Location.
    struct Answer {
        int status = 200;
        QByteArray location;
    };

    bool start()
    {
        const QString cert = dir.path() + u"/cert.pem"_qs, key = dir.path() + u"/key.pem"_qs;
        if (QProcess::execute(u"openssl"_qs,
                              {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs, u"-days"_qs,
                               u"2"_qs, u"-subj"_qs, u"/CN=localhost"_qs, u"-addext"_qs,
                               u"subjectAltName=DNS:localhost,IP:127.0.0.1"_qs, u"-keyout"_qs, key, u"-out"_qs, cert})
            != 0)
            return false;
        QFile certFile(cert), keyFile(key);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return false;
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        QSslConfiguration serving = QSslConfiguration::defaultConfiguration();
        serving.setLocalCertificate(certificate);
        serving.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        server.setSslConfiguration(serving);
        // The process-wide default configuration is replaced with one that trusts this
        // certificate, so later TLS connections built from the defaults in this process, the
        // store's included, accept the server; serving was copied from the defaults before this
        // change.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        // One signal may stand for several connections, so the queue is drained each time.
        connect(&server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (server.hasPendingConnections())
                serve(qobject_cast<QSslSocket *>(server.nextPendingConnection()));
        });
        // Port 0 lets the system pick a free port; url() reads it back with serverPort.
        return server.listen(QHostAddress::LocalHost, 0);
    }
    // The path is appended as given, so an empty path yields the base without a trailing slash,
    // which routes_data extends with "/u/1".
    QString url(const QString &path) const { return u"https://127.0.0.1:%1%2"_qs.arg(server.serverPort()).arg(path); }

    QHash<QByteArray, Answer> answers;
    QList<Request> requests;

private:
    void serve(QSslSocket *socket)
    {
        // The buffer is shared with the lambda, so bytes from successive readyRead calls build up
        // until a whole request has arrived.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            qsizetype length = 0;
            // Lines are split on LF and trimmed, which removes the CR of each CRLF; header names
            // are lowercased before matching.
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (const QByteArray &line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    length = value.toLongLong();
                else if (name == "content-type")
                    request.contentType = value;
            }
            // Waits for the full body: the 4 skips the blank CRLF pair. With the head ending at
            // offset 100 and the 26-byte body List-Unsubscribe=One-Click, 130 bytes must be
            // buffered.
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            requests.append(request);
            const Answer answer = answers.value(request.path);
            // Every reply has an empty body and closes the connection, and the socket is closed
            // after writing, so each request, a redirected one included, comes on its own
            // connection and is recorded once.
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: 0\r\n"
                             + "Connection: close\r\n";
            if (!answer.location.isEmpty())
                reply += "Location: " + answer.location + "\r\n";
            socket->write(reply + "\r\n");
            socket->disconnectFromHost();
        });
    }

    QTemporaryDir dir;
    QSslServer server;
};

// An account's engine that only sends: records each request message, then fails as told or hands it to
// `deliver`.
class SendingEngine : public QuietEngine {
public:
    // The message is recorded before any failure is thrown, so sent counts attempts: mailFailures
    // expects one entry even when the send fails.
    QCoro::Task<QString> send(OutgoingMessage message, SubmissionMark) override
    {
        sent.append(message);
        if (failure)
            throw *failure;
        if (deliver)
            co_await deliver(message);
        co_return QString();
    }

    QList<OutgoingMessage> sent;
    std::optional<MailError> failure;
    // When set, each message not failed is handed here and awaited before send returns an empty
    // result.
    std::function<QCoro::Task<void>(OutgoingMessage)> deliver;
};

// The sender's display name, the one that appears in the expected toast and activity texts.
const QString listSender = u"News Team"_qs;

} // namespace

// The three routes of unsubscribing, what each reports, and where a one-click request may go.
class tst_Unsubscribe : public QObject {
    Q_OBJECT

public slots:
    // The browser, as QDesktopServices reaches it during the tests.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void routes_data();
    void routes();
    void oneClickOutcomes_data();
    void oneClickOutcomes();
    void refusedHosts_data();
    void refusedHosts();
    void mailFailures_data();
    void mailFailures();
    void sampleAccountOnlyPretends();
    void requestReachesTheSmtpSink();

private:
    // A message of acct-1 from the list, with the header value and one-click mark given.
    QString addMessage(const std::optional<QString> &header, bool oneClick, const QString &account = u"acct-1"_qs);
    // Unsubscribes and waits until the route has reported (a toast or an activity entry).
    bool unsubscribe(const QString &id);
    // Only unsubscribed entries, each written as "title / detail" to match the rows' expected
    // activity.
    QStringList activityTitles() const;

    // Started once in initTestCase and kept for all tests; init only clears its requests and
    // answers.
    HttpsPeer m_https;
    bool m_httpsStarted = false;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<SendingEngine> m_engine;
    QList<QUrl> m_opened;
    // Raised for each added message, so every message gets its own uid and id within a test.
    std::uint32_t m_uid = 0;
};

// openUrl is named as a string to setUrlHandler, which is why it sits under public slots; every
// http and https open in the process then lands in m_opened.
void tst_Unsubscribe::initTestCase()
{
    m_httpsStarted = m_https.start();
    QVERIFY2(m_httpsStarted, "the loopback HTTPS server did not start (openssl missing?)");
    QDesktopServices::setUrlHandler(u"https"_qs, this, "openUrl");
    QDesktopServices::setUrlHandler(u"http"_qs, this, "openUrl");
}

void tst_Unsubscribe::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(u"https"_qs);
    QDesktopServices::unsetUrlHandler(u"http"_qs);
}

// The old store is reset before m_dir is replaced, so it is destroyed before its directory is
// removed. The saved state adds a demo account, sample, beside the fixture's accounts, and the
// factory hands the one shared m_engine to every account.
void tst_Unsubscribe::init()
{
    TestModes::setArguments({u"tst_Unsubscribe"_qs});
    m_store.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SavedState state = StoreFixtures::realState();
    Account sample = StoreFixtures::account(u"sample"_qs, u"sample@fixture.example"_qs);
    sample.isDemo = true;
    state.accounts.append(sample);
    Persistence(m_dir->path()).saveState(state);
    m_store = std::make_unique<MailStore>(m_dir->path());
    m_engine = std::make_shared<SendingEngine>();
    m_store->setEngineFactory([this](const QString &, MailStore &) -> std::shared_ptr<AccountEngine> { return m_engine; });
    // Widened to loopback so one-click posts can reach HttpsPeer; refusedHosts shows the policy
    // without this.
    m_store->unsubscriber().oneClick().addressAllowed
        = [](const QHostAddress &address) { return address.isLoopback(); };
    m_https.requests.clear();
    m_https.answers.clear();
    m_opened.clear();
}

// The message comes from the list's sender in INBOX of the given account, carrying the header text
// and one-click mark as given; a null header means the message has no List-Unsubscribe at all.
QString tst_Unsubscribe::addMessage(const std::optional<QString> &header, bool oneClick, const QString &account)
{
    MessageSummary message = StoreFixtures::message(account, u"INBOX"_qs, ++m_uid, 1'700'000'000);
    message.from = MailAddress{listSender, u"news@list.example"_qs};
    message.listUnsubscribe = header;
    message.oneClickUnsubscribe = oneClick;
    m_store->setMessage(message);
    return message.id;
}

// Waits up to a minute for a new unsubscribed activity entry or a toast whose id differs from the
// one already up, since a route reports through one or the other; returns false on timeout. Ids
// are compared, not texts, so the same words shown again still count.
bool tst_Unsubscribe::unsubscribe(const QString &id)
{
    const qsizetype logged = activityTitles().size();
    const std::optional<QString> shown = m_store->toast() ? std::optional(m_store->toast()->id) : std::nullopt;
    m_store->unsubscriber().unsubscribe(id);
    return QTest::qWaitFor(
        [&] {
            return activityTitles().size() > logged
                || (m_store->toast() && std::optional(m_store->toast()->id) != shown);
        },
        60'000);
}

QStringList tst_Unsubscribe::activityTitles() const
{
    QStringList titles;
    for (const ActivityItem &item : m_store->activity()) {
        if (item.kind == ActivityItem::Kind::unsubscribed)
            titles.append(item.title + u" / "_qs + item.detail);
    }
    return titles;
}

// %HTTPS% stands in each column for the server's base address, replaced at run time since the port
// is known only after start. posts is the number of requests the server receives, and an empty
// mailedTo means no mail may be sent.
void tst_Unsubscribe::routes_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("oneClick");
    QTest::addColumn<int>("posts");
    QTest::addColumn<QString>("mailedTo");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("activity");

    const QString https = u"%HTTPS%/u/1"_qs;
    const QString success = u"Unsubscribed from News Team / "_qs;
    QTest::newRow("one-click goes to the web address, never by mail")
        << u"<mailto:leave@list.example>, <"_qs + https + u">"_qs << true << 1 << QString() << QString()
        << QString() << success + u"news@list.example"_qs;
    QTest::newRow("without the mark: by mail, not in the browser")
        << u"<mailto:leave@list.example>, <"_qs + https + u">"_qs << false << 0 << u"leave@list.example"_qs
        << u"unsubscribe"_qs << QString() << success + u"leave@list.example"_qs;
    QTest::newRow("web address alone: the browser, logged, no toast")
        << u"<"_qs + https + u">"_qs << false << 0 << QString() << QString() << https
        << u"Opened News Team's unsubscribe page / "_qs + https;
    QTest::newRow("letter case, spaces and a percent-encoded subject")
        << u" < MAILTO:Leave@List.example?SUBJECT=Stop%20it%0D%0ABcc:%20x@y.example&body=bye > ,<HTTPS://x.example/u>"_qs
        << false << 0 << u"Leave@List.example"_qs << u"Stop it Bcc: x@y.example"_qs << QString()
        << success + u"Leave@List.example"_qs;
    QTest::newRow("no brackets, web address first")
        << https + u" , mailto:leave@list.example"_qs << false << 0 << u"leave@list.example"_qs << u"unsubscribe"_qs
        << QString() << success + u"leave@list.example"_qs;
    // A one-click mark on a plain http address is not posted; the mailto entry is used instead.
    QTest::newRow("one-click over plain http is never posted: by mail")
        << u"<http://list.example/u>, <mailto:leave@list.example>"_qs << true << 0 << u"leave@list.example"_qs
        << u"unsubscribe"_qs << QString() << success + u"leave@list.example"_qs;
    QTest::newRow("one-click over plain http alone: the browser")
        << u"<http://list.example/u>"_qs << true << 0 << QString() << QString() << u"http://list.example/u"_qs
        << u"Opened News Team's unsubscribe page / http://list.example/u"_qs;
}

void tst_Unsubscribe::routes()
{
    QFETCH(QString, header);
    QFETCH(bool, oneClick);
    QFETCH(int, posts);
    QFETCH(QString, mailedTo);
    QFETCH(QString, subject);
    QFETCH(QString, opened);
    QFETCH(QString, activity);
    const QString base = m_https.url(QString());
    header.replace(u"%HTTPS%"_qs, base);
    opened.replace(u"%HTTPS%"_qs, base);
    activity.replace(u"%HTTPS%"_qs, base);

    QVERIFY(unsubscribe(addMessage(header, oneClick)));
    QCOMPARE(m_https.requests.size(), posts);
    QCOMPARE(m_engine->sent.size(), mailedTo.isEmpty() ? 0 : 1);
    if (!mailedTo.isEmpty()) {
        const OutgoingMessage &request = m_engine->sent.first();
        QCOMPARE(request.to, (QList<MailAddress>{MailAddress{QString(), mailedTo}}));
        QCOMPARE(request.from, (MailAddress{u"Noor Fixture"_qs, u"noor@fixture.example"_qs}));
        QCOMPARE(request.accountID, u"acct-1"_qs);
        QCOMPARE(request.subject, subject);
        QVERIFY(request.cc.isEmpty() && request.bcc.isEmpty() && request.attachments.isEmpty());
    }
    // The browser route opens exactly that address and leaves no toast, while the other routes
    // leave a toast and open nothing.
    QCOMPARE(m_opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    QCOMPARE(activityTitles(), QStringList{activity});
    QCOMPARE(m_store->toast().has_value(), opened.isEmpty());
}

// The request on the wire, and how each answer is reported; redirects are followed only to allowed
// https addresses.
void tst_Unsubscribe::oneClickOutcomes_data()
{
    // wire lists the requests HttpsPeer saw, in order, as "METHOD path".
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("wire");
    QTest::addColumn<QString>("toast");

    const QString done = u"Unsubscribed from News Team"_qs;
    const QString post = u"POST /u"_qs;
    QTest::newRow("200") << 200 << QString() << QStringList{post} << done;
    QTest::newRow("204") << 204 << QString() << QStringList{post} << done;
    QTest::newRow("404") << 404 << QString() << QStringList{post}
                         << u"Couldn't unsubscribe: the list's server answered with status 404."_qs;
    QTest::newRow("500") << 500 << QString() << QStringList{post}
                         << u"Couldn't unsubscribe: the list's server answered with status 500."_qs;
    // A 308 repeats the POST to /ok and a 303 turns it into a GET; /ok always answers 200.
    QTest::newRow("308 repeats the POST") << 308 << u"/ok"_qs << QStringList{post, u"POST /ok"_qs} << done;
    QTest::newRow("303 turns into a GET") << 303 << u"/ok"_qs << QStringList{post, u"GET /ok"_qs} << done;
    // Even with loopback allowed, a redirect to a private address is refused before any request,
    // so only the first POST reaches the server.
    QTest::newRow("redirect to a private host")
        << 307 << u"https://10.0.0.1/u"_qs << QStringList{post}
        << u"Couldn't unsubscribe: the list's address 10.0.0.1 is not on the public internet."_qs;
    QTest::newRow("redirect to plain http") << 307 << u"http://127.0.0.1:1/u"_qs << QStringList{post}
                                            << u"Couldn't unsubscribe: the list's address is not a secure web address."_qs;
    // /u redirects to itself, so the server sees six POSTs to /u before the request is given up.
    QTest::newRow("redirect loop") << 307 << u"/u"_qs << QStringList(6, post)
                                   << u"Couldn't unsubscribe: the list's server sent the request round too many redirects."_qs;
}

void tst_Unsubscribe::oneClickOutcomes()
{
    QFETCH(int, status);
    QFETCH(QString, location);
    QFETCH(QStringList, wire);
    QFETCH(QString, toast);
    m_https.answers.insert("/u", {status, location.toUtf8()});
    m_https.answers.insert("/ok", {200, {}});

    // The header offers both mail and HTTPS with the one-click mark, so only the POST route may
    // act and the engine must send nothing.
    QVERIFY(unsubscribe(addMessage(u"<mailto:leave@list.example>, <"_qs + m_https.url(u"/u"_qs) + u">"_qs, true)));
    QVERIFY(m_store->toast());
    QCOMPARE(m_store->toast()->message, toast);
    QStringList seen;
    for (const HttpsPeer::Request &request : std::as_const(m_https.requests))
        seen.append(QString::fromLatin1(request.method + ' ' + request.path));
    QCOMPARE(seen, wire);
    const HttpsPeer::Request &first = m_https.requests.first();
    QCOMPARE(first.contentType, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(first.body, QByteArray("List-Unsubscribe=One-Click"));
    QVERIFY(m_engine->sent.isEmpty());
    // Success is read from the toast text: a success shows the remove icon and logs one activity
    // entry, a failure shows the alert icon and logs nothing, and both stay up 4 seconds.
    const bool succeeded = toast == u"Unsubscribed from News Team"_qs;
    QCOMPARE(m_store->toast()->icon, std::optional(succeeded ? u"mail-remove-01"_qs : u"alert-circle"_qs));
    QCOMPARE(m_store->toast()->seconds, 4.0);
    QCOMPARE(activityTitles(), succeeded ? QStringList{toast + u" / news@list.example"_qs} : QStringList());
}

// Without the test's widened policy, nothing from mail reaches this machine or a private network, by
// address or by name; and nothing but https is posted to.
void tst_Unsubscribe::refusedHosts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("why");
    const QString notPublic = u"the list's address %1 is not on the public internet."_qs;
    for (const char *host : {"127.0.0.1", "localhost", "10.1.2.3", "172.16.5.4", "192.168.0.1", "169.254.169.254",
                             "100.64.0.1", "0.0.0.0", "[::1]", "[fe80::1]", "[fd00::1]", "[::ffff:192.168.0.1]"}) {
        const QUrl url(u"https://"_qs + QString::fromLatin1(host) + u"/u"_qs);
        QTest::newRow(host) << url.toString() << notPublic.arg(url.host());
    }
    // A public address over http or ftp is refused for its scheme, not its host.
    QTest::newRow("http") << u"http://93.184.216.34/u"_qs << u"the list's address is not a secure web address."_qs;
    QTest::newRow("ftp") << u"ftp://93.184.216.34/u"_qs << u"the list's address is not a secure web address."_qs;
}

void tst_Unsubscribe::refusedHosts()
{
    QFETCH(QString, url);
    QFETCH(QString, why);
    // A fresh OneClickUnsubscribe with its own default address policy, untouched by the loopback
    // widening in init; post yields the refusal text, and the server must receive nothing.
    OneClickUnsubscribe production;
    QCOMPARE(TestSupport::run(production.post(QUrl(url))), std::optional<QString>(why));
    QVERIFY(m_https.requests.isEmpty());
}

// The first row throws a server error from the engine, and the second clears the factory so the
// store has no engine; both show a failure toast.
void tst_Unsubscribe::mailFailures_data()
{
    QTest::addColumn<bool>("withEngine");
    QTest::addColumn<std::optional<MailError>>("failure");
    QTest::addColumn<QString>("toast");
    QTest::newRow("refused by the server")
        << true << std::optional(MailError::server(u"550 no such list"_qs))
        << u"Couldn't unsubscribe: "_qs + MailError::server(u"550 no such list"_qs).errorDescription();
    QTest::newRow("no engine to send with") << false << std::optional<MailError>()
                                            << u"Couldn't unsubscribe: The server closed the connection."_qs;
}

// A request that was not sent is reported as such, never with the success texts, and logs nothing.
void tst_Unsubscribe::mailFailures()
{
    QFETCH(bool, withEngine);
    QFETCH(std::optional<MailError>, failure);
    QFETCH(QString, toast);
    // With a failure set, the engine records the message and then throws, so sent still holds one
    // message in that row.
    m_engine->failure = failure;
    if (!withEngine)
        m_store->setEngineFactory({});
    QVERIFY(unsubscribe(addMessage(u"<mailto:leave@list.example>"_qs, false)));
    QVERIFY(m_store->toast());
    QCOMPARE(m_store->toast()->message, toast);
    QCOMPARE(m_store->toast()->icon, std::optional(u"alert-circle"_qs));
    QCOMPARE(activityTitles(), QStringList());

    // The account gone: the mail route stops without a word.
    const QString orphan = addMessage(u"<mailto:leave@list.example>"_qs, false, u"gone"_qs);
    // The first half's toast is cleared so that any new one would show.
    m_store->toastSlot().set(std::nullopt);
    m_store->unsubscriber().unsubscribe(orphan);
    QCoreApplication::processEvents();
    QVERIFY(!m_store->toast());
    QCOMPARE(m_engine->sent.size(), withEngine ? 1 : 0);
}

// For the demo account the route reports at once, with the toast and activity checked before the
// event loop runs, and even after it runs no request reaches the server and no mail is sent.
void tst_Unsubscribe::sampleAccountOnlyPretends()
{
    const QString id = addMessage(u"<mailto:leave@list.example>, <"_qs + m_https.url(u"/u"_qs) + u">"_qs, true,
                                  u"sample"_qs);
    m_store->unsubscriber().unsubscribe(id);
    QCOMPARE(m_store->toast()->message, u"Unsubscribed from News Team"_qs);
    QCOMPARE(activityTitles(), QStringList{u"Unsubscribed from News Team / news@list.example"_qs});
    QCoreApplication::processEvents();
    QVERIFY(m_https.requests.isEmpty());
    QVERIFY(m_engine->sent.isEmpty());

    // Nothing to go on: no message, no header, nothing usable in it.
    m_store->toastSlot().set(std::nullopt);
    // An unknown id, a message without the header and a header with no usable address each report
    // nothing, so the activity stays at the one sample entry.
    for (const QString &nothing : {u"unknown"_qs, addMessage(std::nullopt, true), addMessage(u"<>, ,"_qs, true)})
        m_store->unsubscriber().unsubscribe(nothing);
    QVERIFY(!m_store->toast());
    QCOMPARE(activityTitles().size(), 1);
}

// The mail route end to end: the request message, built as the sync layer builds messages, accepted by
// the aiosmtpd sink.
void tst_Unsubscribe::requestReachesTheSmtpSink()
{
    // The sink and its start result are static, so the peer is started at most once per process.
    static SmtpSink sink;
    static const PeerStart sinkStart = sink.start();
    WRENFIELD_REQUIRE_PEER(sinkStart);
    // Each request message is built into MIME and handed to the sink over STARTTLS, so the mail
    // route is tested through real SMTP, not only through the recording engine.
    m_engine->deliver = [](OutgoingMessage message) -> QCoro::Task<void> {
        const QString messageID = MIMEBuilder::newMessageID(message.from);
        const QByteArray bytes = MIMEBuilder::build(message, messageID, {}, false);
        const ServerConfig server{u"127.0.0.1"_qs, sink.starttlsPort, Security::starttls};
        const QStringList recipients{message.to.first().email};
        co_await SMTPClient::send(server, u"alice"_qs, u"alice-pw-1"_qs, false, message.from.email, recipients,
                                  bytes);
    };
    // The spool is counted first, so the message this test sent is its last entry.
    const qsizetype before = sink.spool().size();
    QVERIFY(unsubscribe(addMessage(u"<mailto:leave@list.example?subject=Leave%20now>"_qs, false)));
    QCOMPARE(m_store->toast()->message, u"Unsubscribed from News Team"_qs);
    const QList<QByteArray> spool = sink.spool();
    QCOMPARE(spool.size(), before + 1);
    QCOMPARE(sink.recipients().last(), QStringList{u"leave@list.example"_qs});
    // The subject comes percent-decoded from the header, the text holds "unsubscribe", and the
    // account's own address is the sender.
    QVERIFY(spool.last().contains("Subject: Leave now\r\n"));
    QVERIFY(spool.last().contains("unsubscribe"));
    QVERIFY(spool.last().contains("noor@fixture.example>"));
}

int main(int argc, char **argv)
{
    // A QGuiApplication is built before the test object runs, not a guiless main, as this suite
    // relies on QDesktopServices.
    QGuiApplication app(argc, argv);
    tst_Unsubscribe test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Unsubscribe.moc"
