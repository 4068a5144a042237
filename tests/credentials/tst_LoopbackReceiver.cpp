/*
 * Tests the loopback HTTP receiver that collects an OAuth redirect, driving it with real clients:
 * curl stands in for the browser and a raw QTcpSocket sends hand-built requests. Each test builds
 * a receiver with the state it expects, takes the port from start(), and usually launches waitInto
 * without awaiting it, so the wait runs alongside the requests. settle then spins the event loop
 * until the Waiter holds items or an error. Requests that are not the matching redirect must get
 * an answer while the wait stays pending.
 */
#include "CredentialsTestSupport.h"

#include "LoopbackReceiver.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using TestSupport::run;

namespace {

// Parsed curl output. The status comes from the status line, the head runs up to the blank line
// and the body follows it. status stays 0 when curl printed nothing, as on a refused connection.
struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// curl plays the browser. The receiver runs on this thread, so curl is awaited on the event loop.
Answer curl(const QStringList &arguments)
{
    QProcess process;
    // -i puts the response head into stdout so it can be split below, -g stops curl reading the
    // brackets of [::1] as a glob pattern, and --max-time bounds each request to 5 seconds.
    process.start(u"curl"_qs, QStringList{u"-s"_qs, u"-i"_qs, u"-g"_qs, u"--max-time"_qs, u"5"_qs} + arguments);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // If start() failed the process is already NotRunning and finished is never emitted, so exec
    // would block for good.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    const QByteArray output = process.readAllStandardOutput();
    Answer answer;
    // Example: "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n" splits into a head ending at
    // "Content-Length: 0" and an empty body. Output with no blank line is all head.
    const qsizetype split = output.indexOf("\r\n\r\n");
    answer.head = split < 0 ? output : output.left(split);
    answer.body = split < 0 ? QByteArray() : output.mid(split + 4);
    // The first head line still ends in \r, but only its second space-separated token is read,
    // e.g. "200" from "HTTP/1.1 200 OK\r".
    const QList<QByteArray> statusLine = answer.head.split('\n').value(0).split(' ');
    answer.status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
    return answer;
}

Answer get(const QString &host, quint16 port, const QString &target)
{
    return curl({u"http://%1:%2%3"_qs.arg(host).arg(port).arg(target)});
}

// Sends raw bytes and reports what came back before the server closed (or `waitMs` passed).
QByteArray raw(quint16 port, const QByteArray &bytes, int waitMs, bool closeAfterSend = false)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    // The connect wait gives up after 3 seconds. The written bytes go out once the event loop runs
    // again.
    socket.write(bytes);
    // disconnectFromHost closes only after the pending write is flushed, so the server sees the
    // whole request followed by end of stream.
    if (closeAfterSend)
        socket.disconnectFromHost();
    QByteArray received;
    // readyRead is hooked only after the write, which loses nothing, since no data can arrive
    // before the loop below runs.
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    // If the server already dropped the connection the loop is skipped, and the final readAll
    // still collects anything buffered.
    if (socket.state() == QAbstractSocket::ConnectedState)
        loop.exec();
    received += socket.readAll();
    return received;
}

// Result slot shared between a test and its waitInto coroutine. done turns true once items or
// error is set. The test owns it, so it has to outlive the coroutine.
struct Waiter {
    std::optional<LoopbackReceiver::QueryItems> items;
    std::optional<OAuthError> error;
    bool done = false;
};

// Turns the outcome of receiver.wait into Waiter fields instead of an exception, so a test can
// start it unawaited and inspect it later. A given stop token is passed on to wait for
// cancellation.
QCoro::Task<> waitInto(LoopbackReceiver &receiver, Waiter &waiter, double timeout, std::stop_token stop = {})
{
    try {
        waiter.items = co_await receiver.wait(timeout, stop);
    } catch (const OAuthError &error) {
        waiter.error = error;
    }
    waiter.done = true;
}

// Polls in 10 ms steps for at most ms milliseconds and returns quietly on timeout, so callers must
// assert on items or error afterwards.
void settle(const Waiter &waiter, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!waiter.done && clock.elapsed() < ms)
        TestSupport::spin(10);
}

}

class tst_LoopbackReceiver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void takesCodeOnBothLoopbackAddresses_data();
    void takesCodeOnBothLoopbackAddresses();
    void answersWithoutFinishing_data();
    void answersWithoutFinishing();
    void providerErrors_data();
    void providerErrors();
    void oversizedHeadGetsNoReply();
    void onlyCrLfEndsTheHead();
    void redirectBeforeWaitIsHandedOver();
    void laterRedirectsChangeNothing();
    void timeoutAndCancel();
    void constantTimeEqual();
    void pageEscapesText();
};

void tst_LoopbackReceiver::initTestCase()
{
    // Every test drives the receiver through curl, so the whole case is skipped when curl is
    // missing.
    if (QStandardPaths::findExecutable(u"curl"_qs).isEmpty())
        QSKIP("curl is not installed (Debian: curl)");
}

void tst_LoopbackReceiver::takesCodeOnBothLoopbackAddresses_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("127.0.0.1") << u"127.0.0.1"_qs;
    QTest::newRow("[::1]") << u"[::1]"_qs;
    // localhost may resolve to either loopback address, and either way the redirect must arrive.
    QTest::newRow("localhost") << u"localhost"_qs;
}

void tst_LoopbackReceiver::takesCodeOnBothLoopbackAddresses()
{
    QFETCH(QString, host);
    // The first argument is the state the redirect must carry. The second is the name placed
    // before provider error text, as providerErrors shows.
    LoopbackReceiver receiver(u"s1-state9"_qs, u"Test"_qs);
    const quint16 port = run(receiver.start());
    QVERIFY(port > 0);
    // The skip can only come after start, because whether the IPv6 loopback is being listened on
    // is known only once the receiver has bound.
    if (host == u"[::1]"_qs && !receiver.isListeningOnIPv6())
        QSKIP("no IPv6 loopback on this machine");
    Waiter waiter;
    waitInto(receiver, waiter, 15);

    // An icon request from the browser gets an empty 404 and must not end the wait.
    const Answer icon = get(host, port, u"/favicon.ico"_qs);
    QCOMPARE(icon.status, 404);
    QVERIFY(icon.head.contains("Content-Length: 0"));
    QVERIFY(icon.body.isEmpty());
    QVERIFY(!waiter.done);

    // %2F in code is percent-decoded to '/', while + in scope is not turned into a space.
    const Answer redirect = get(host, port, u"/?code=a%2Fbcdefg&state=s1-state9&scope=x+y"_qs);
    QCOMPARE(redirect.status, 200);
    QVERIFY(redirect.body.contains("You're signed in"));
    for (const char *header : {"Content-Type: text/html; charset=utf-8", "Cache-Control: no-store", "Referrer-Policy: no-referrer",
                               "X-Content-Type-Options: nosniff",
                               "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'", "Connection: close"})
        QVERIFY2(redirect.head.contains(header), header);
    // Content-Length must match, byte for byte, the body curl actually received.
    QVERIFY(redirect.head.contains("Content-Length: " + QByteArray::number(redirect.body.size())));
    settle(waiter);
    QVERIFY(waiter.items);
    QCOMPARE(waiter.items->value(u"code"_qs), u"a/bcdefg"_qs);
    QCOMPARE(waiter.items->value(u"scope"_qs), u"x+y"_qs);   // a plus stays a plus
    QCOMPARE(waiter.items->value(u"state"_qs), u"s1-state9"_qs);
}

void tst_LoopbackReceiver::answersWithoutFinishing_data()
{
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("favicon") << QStringList{u"/favicon.ico"_qs} << 404 << QByteArray();
    // A POST and a lower-case method both get 405 with an empty heading, matched here as
    // "<h1></h1>".
    QTest::newRow("POST") << QStringList{u"-X"_qs, u"POST"_qs, u"-d"_qs, u"code=c&state=st"_qs, u"/"_qs} << 405 << QByteArray("<h1></h1>");
    QTest::newRow("lower-case get") << QStringList{u"-X"_qs, u"get"_qs, u"/?code=c&state=st"_qs} << 405 << QByteArray("<h1></h1>");
    QTest::newRow("wrong state") << QStringList{u"/?code=c2&state=other"_qs} << 400 << QByteArray("<h1>This sign-in link has expired</h1>");
    QTest::newRow("no state") << QStringList{u"/?code=c2"_qs} << 400 << QByteArray("<h1>This sign-in link has expired</h1>");
    // "s" is only a prefix of the expected "st", so the 400 shows that the whole value is
    // compared. Because this request carries error=access_denied, it also shows that the state is
    // checked before the error parameter is acted on.
    QTest::newRow("state prefix") << QStringList{u"/?error=access_denied&state=s"_qs} << 400
                                  << QByteArray("<h1>This sign-in link has expired</h1>");
}

void tst_LoopbackReceiver::answersWithoutFinishing()
{
    QFETCH(QStringList, request);
    QFETCH(int, status);
    QFETCH(QByteArray, title);
    LoopbackReceiver receiver(u"st"_qs, u"Test"_qs);
    const quint16 port = run(receiver.start());
    Waiter waiter;
    waitInto(receiver, waiter, 15);

    QStringList arguments = request;
    // The last list element is the target, rewritten into a full URL so that curl options before
    // it stay in place.
    arguments.last() = u"http://127.0.0.1:%1%2"_qs.arg(port).arg(arguments.last());
    const Answer answer = curl(arguments);
    QCOMPARE(answer.status, status);
    if (!title.isEmpty())
        QVERIFY2(answer.body.contains(title), answer.body.constData());
    // Gives the receiver a moment in which it could wrongly finish before the test asserts that
    // the wait is still open.
    TestSupport::spin(50);
    QVERIFY(!waiter.done);

    // The wait goes on: the real redirect still completes the sign-in.
    QCOMPARE(get(u"127.0.0.1"_qs, port, u"/?code=c3&state=st"_qs).status, 200);
    settle(waiter);
    QVERIFY(waiter.items);
    QCOMPARE(waiter.items->value(u"code"_qs), u"c3"_qs);
}

void tst_LoopbackReceiver::providerErrors_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("page");
    // access_denied becomes the cancelled kind with fixed text. The other error codes become
    // denied.
    QTest::newRow("access_denied") << u"error=access_denied&error_description=User+said+no&state=S"_qs
                                   << int(OAuthError::Kind::cancelled) << u"Sign-in cancelled."_qs
                                   << QByteArray("<h1>Sign-in cancelled</h1><p>Nothing was connected. You can close this tab.</p>");
    // The description is HTML-escaped on the page but kept raw, after the provider name, in the
    // error text.
    QTest::newRow("description escaped") << u"error=invalid_scope&error_description=%3Cb%3E%26%22x%22&state=S"_qs
                                         << int(OAuthError::Kind::denied) << u"Google: <b>&\"x\""_qs
                                         << QByteArray("<h1>Sign-in didn't finish</h1><p>&lt;b&gt;&amp;&quot;x&quot;</p>");
    QTest::newRow("no description shows the code") << u"error=server_error&state=S"_qs << int(OAuthError::Kind::denied)
                                                   << u"Google: server_error"_qs << QByteArray("<p>server_error</p>");
    // When both error and code are present the error wins, and no code is delivered.
    QTest::newRow("error beats code") << u"code=abc&error=invalid_request&state=S"_qs << int(OAuthError::Kind::denied)
                                      << u"Google: invalid_request"_qs << QByteArray("<h1>Sign-in didn't finish</h1>");
}

void tst_LoopbackReceiver::providerErrors()
{
    QFETCH(QString, query);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, page);
    LoopbackReceiver receiver(u"S"_qs, u"Google"_qs);
    const quint16 port = run(receiver.start());
    Waiter waiter;
    waitInto(receiver, waiter, 15);
    const Answer answer = get(u"127.0.0.1"_qs, port, u"/?"_qs + query);
    // Provider errors still get a 200 page. The failure reaches the caller only through the
    // OAuthError thrown by wait.
    QCOMPARE(answer.status, 200);
    QVERIFY2(answer.body.contains(page), answer.body.constData());
    settle(waiter);
    QVERIFY(waiter.error);
    QCOMPARE(int(waiter.error->kind), kind);
    QCOMPARE(waiter.error->errorDescription(), text);
}

void tst_LoopbackReceiver::oversizedHeadGetsNoReply()
{
    LoopbackReceiver receiver(u"st"_qs, u"Test"_qs);
    const quint16 port = run(receiver.start());
    Waiter waiter;
    waitInto(receiver, waiter, 15);
    // 70,000 padding bytes and no blank line pass the receiver's size bound before any terminator,
    // so raw gets nothing back and the wait stays open.
    const QByteArray head = "GET /?code=c&state=st HTTP/1.1\r\nX-Padding: " + QByteArray(70'000, 'a');
    QCOMPARE(raw(port, head, 3000), QByteArray());
    QVERIFY(!waiter.done);
    // Just under the bound is still read and answered.
    const QByteArray fits = "GET /?code=ok&state=st HTTP/1.1\r\nX-Padding: " + QByteArray(60'000, 'a') + "\r\n\r\n";
    QVERIFY(raw(port, fits, 3000).startsWith("HTTP/1.1 200 OK\r\n"));
    settle(waiter);
    QCOMPARE(waiter.items->value(u"code"_qs), u"ok"_qs);
}

void tst_LoopbackReceiver::onlyCrLfEndsTheHead()
{
    LoopbackReceiver receiver(u"st"_qs, u"Test"_qs);
    const quint16 port = run(receiver.start());
    Waiter waiter;
    waitInto(receiver, waiter, 15);
    // Bare LF line endings never end the head, so nothing is answered even after the client
    // closes.
    QCOMPARE(raw(port, "GET /?code=c&state=st HTTP/1.1\n\n", 300, true), QByteArray());
    TestSupport::spin(50);
    QVERIFY(!waiter.done);
    // Ending the wait here lets waitInto finish while receiver and waiter are still in scope.
    receiver.finish(OAuthError::cancelled());
    settle(waiter);
}

void tst_LoopbackReceiver::redirectBeforeWaitIsHandedOver()
{
    LoopbackReceiver receiver(u"st"_qs, u"Test"_qs);
    const quint16 port = run(receiver.start());
    // A redirect that arrives before wait() is called is kept and handed to the first wait.
    QCOMPARE(get(u"127.0.0.1"_qs, port, u"/?code=early&state=st"_qs).status, 200);
    const auto items = run(receiver.wait(15));
    QCOMPARE(items.value(u"code"_qs), u"early"_qs);
}

void tst_LoopbackReceiver::laterRedirectsChangeNothing()
{
    LoopbackReceiver receiver(u"st"_qs, u"Test"_qs);
    // The default close delay is 500. It sets how long the listener stays open after accepting a
    // redirect.
    QCOMPARE(receiver.closeDelay(), 500);
    // Long enough for the second redirect to come in before the close on a busy machine.
    receiver.setCloseDelay(5000);
    const quint16 port = run(receiver.start());
    QCOMPARE(get(u"127.0.0.1"_qs, port, u"/?code=first&state=st"_qs).status, 200);
    // Before the listener closes, another redirect is answered but ignored.
    const Answer second = get(u"127.0.0.1"_qs, port, u"/?code=second&state=st"_qs);
    QCOMPARE(second.status, 200);
    QCOMPARE(run(receiver.wait(15)).value(u"code"_qs), u"first"_qs);
    // Then the port closes.
    QTRY_COMPARE_WITH_TIMEOUT(get(u"127.0.0.1"_qs, port, u"/?code=third&state=st"_qs).status, 0, 60000);
}

void tst_LoopbackReceiver::timeoutAndCancel()
{
    {
        LoopbackReceiver receiver(u"st"_qs, u"Test"_qs);
        run(receiver.start());
        try {
            // A zero timeout must end in timedOut rather than hang or return items.
            run(receiver.wait(0));
            QFAIL("a zero time-out did not end the wait");
        } catch (const OAuthError &error) {
            QCOMPARE(error.kind, OAuthError::Kind::timedOut);
        }
    }
    {
        LoopbackReceiver receiver(u"st"_qs, u"Test"_qs);
        run(receiver.start());
        std::stop_source stop;
        Waiter waiter;
        waitInto(receiver, waiter, 15, stop.get_token());
        // Lets the wait get going before stop is requested, so the cancel hits a running wait.
        TestSupport::spin(20);
        stop.request_stop();
        settle(waiter);
        QVERIFY(waiter.error);
        QCOMPARE(waiter.error->kind, OAuthError::Kind::cancelled);
    }
}

void tst_LoopbackReceiver::constantTimeEqual()
{
    // Empty against empty is equal. Strings of unequal length are unequal even when one is a
    // prefix of the other.
    QVERIFY(LoopbackReceiver::constantTimeEqual(u""_qs, u""_qs));
    QVERIFY(LoopbackReceiver::constantTimeEqual(u"abcé"_qs, u"abcé"_qs));
    QVERIFY(!LoopbackReceiver::constantTimeEqual(u"abc"_qs, u"abcd"_qs));
    QVERIFY(!LoopbackReceiver::constantTimeEqual(u"abc"_qs, u"abd"_qs));
    QVERIFY(!LoopbackReceiver::constantTimeEqual(u""_qs, u"a"_qs));
}

void tst_LoopbackReceiver::pageEscapesText()
{
    // Both the heading and the text are escaped. The apostrophe is left as it is, as the expected
    // string shows.
    const QString html = LoopbackReceiver::page(u"A & B"_qs, u"<it's> \"q\""_qs);
    QVERIFY(html.startsWith(u"<!doctype html><html><head><meta charset=\"utf-8\"><title>Wrenfield</title>\n<style>body{"_qs));
    QVERIFY(html.contains(u"<h1>A &amp; B</h1><p>&lt;it's&gt; &quot;q&quot;</p></div></body></html>"_qs));
    QVERIFY(html.contains(u"M4 2h32a3 3 0 0 1 2 5L22 21a3 3 0 0 1-4 0L2 7a3 3 0 0 1 2-5z"_qs));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is enough for the sockets, processes and
// timers used here.
QTEST_GUILESS_MAIN(tst_LoopbackReceiver)
#include "tst_LoopbackReceiver.moc"
