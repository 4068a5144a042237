/*
 * Exercises MailConnection against a local TCP server that replays scripted byte chunks. The tests
 * cover line splitting, counted reads, end of stream, time-outs, the line-length bound, close
 * wake-ups, refused connects and the loopback certificate exception. ChunkServer listens on a free
 * loopback port and, once a client connects, writes one chunk every 5 ms, so reads see the data
 * arrive in separate pieces. Each test opens a connection to that port and sets its time-out
 * before reading. It then drives the coroutine with TestSupport::run or failureOf and compares the
 * result, or the error kind and text from kindAndText.
 */
#include "MailConnection.h"
#include "MailError.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// A server that sends the given chunks, one per event-loop turn, then optionally closes.
class ChunkServer : public QObject {
public:
    // Port 0 lets the system pick a free port, which port() reads back. closeAfter decides whether
    // the socket is disconnected once every chunk has been sent.
    ChunkServer(QList<QByteArray> chunks, bool closeAfter) : chunks_(std::move(chunks)), close_(closeAfter)
    {
        server.listen(QHostAddress::LocalHost, 0);
        // Sending starts only when the client connects, so no byte is written before a reader
        // exists.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            socket = server.nextPendingConnection();
            sendNext();
        });
    }
    quint16 port() const { return server.serverPort(); }
    // Null until the first client connects.
    QTcpSocket *socket = nullptr;

private:
    // Each call writes the next chunk and schedules itself 5 ms later on this object, so the chain
    // stops if the server is destroyed. For example, {"he","llo\r"} goes out as two writes about 5
    // ms apart. With no chunks left it stops, and it closes the connection only when close_ is
    // set.
    void sendNext()
    {
        if (chunks_.isEmpty()) {
            if (close_)
                socket->disconnectFromHost();
            return;
        }
        socket->write(chunks_.takeFirst());
        // Flushing sends the chunk now rather than leaving it queued until the next timer turn.
        socket->flush();
        QTimer::singleShot(5, this, [this] { sendNext(); });
    }
    QTcpServer server;
    QList<QByteArray> chunks_;
    bool close_;
};

// Reads count lines and joins them with '|'. Each line is percent-encoded so that a leftover CR
// shows as %0D; for example "a\r\r\nb\n" gives "a%0D|b". The connection is held by shared_ptr so
// it stays alive across suspensions.
QCoro::Task<QString> readLines(std::shared_ptr<MailConnection> c, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QString::fromUtf8((co_await c->readLine()).toPercentEncoding()));
    co_return lines.join(u'|');
}

} // namespace

class tst_MailConnection : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void countedRuns();
    void endOfStreamMidLine();
    void timeout();
    void lineTooLong();
    void closeWakesAReader();
    void refusedConnection();
    void certificateException_data();
    void certificateException();
};

void tst_MailConnection::lines_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("lines");
    QTest::newRow("CR LF and bare LF read alike") << QList<QByteArray>{"a\r\nb\n"} << u"a|b"_qs;
    // Only the last CR before the LF is stripped, so the first CR survives and is encoded as %0D.
    QTest::newRow("only one CR is removed") << QList<QByteArray>{"a\r\r\nb\n"} << u"a%0D|b"_qs;
    QTest::newRow("split across reads") << QList<QByteArray>{"he", "llo\r", "\nwor", "ld\n"} << u"hello|world"_qs;
    QTest::newRow("one byte at a time") << QList<QByteArray>{"x", "y", "\r", "\n", "z", "\n"} << u"xy|z"_qs;
}

void tst_MailConnection::lines()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, lines);
    ChunkServer server(chunks, false);
    auto c = MailConnection::open(u"127.0.0.1"_qs, server.port());
    c->timeout = 3;
    // The number of lines to read is one more than the separators in the expected string:
    // "hello|world" reads two.
    QCOMPARE(TestSupport::run(readLines(c, int(lines.count(u'|') + 1))), lines);
}

void tst_MailConnection::countedRuns()
{
    ChunkServer server({"0123456789", "abcdefghijklmno", "pqrstuvwxyz\r\n"}, false);
    auto c = MailConnection::open(u"127.0.0.1"_qs, server.port());
    c->timeout = 3;
    // A zero-byte read returns empty at once. The 25 bytes then span the first two chunks (10 +
    // 15), which leaves the third chunk for readLine.
    QCOMPARE(TestSupport::run(c->readBytes(0)), QByteArray());
    QCOMPARE(TestSupport::run(c->readBytes(25)), QByteArray("0123456789abcdefghijklmno"));
    QCOMPARE(TestSupport::run(c->readLine()), QByteArray("pqrstuvwxyz"));
}

void tst_MailConnection::endOfStreamMidLine()
{
    ChunkServer server({"partial"}, true);
    auto c = MailConnection::open(u"127.0.0.1"_qs, server.port());
    c->timeout = 3;
    // The peer closes without a line feed, so the read fails as closed and the unterminated bytes
    // stay in the buffer.
    QCOMPARE(kindAndText(failureOf(c->readLine())), u"closed"_qs);
    QCOMPARE(c->buffered(), QByteArray("partial"));
}

void tst_MailConnection::timeout()
{
    ChunkServer server({}, false);
    auto c = MailConnection::open(u"127.0.0.1"_qs, server.port());
    c->timeout = 0.1;
    // Ended by its own time-out: the run gives up (20 s) before the default one (40 s) would come.
    QCOMPARE(kindAndText(failureOf(c->readLine(), 20'000)), u"timeout"_qs);
}

void tst_MailConnection::lineTooLong()
{
    // 50,000,000 bytes without a line feed are still waited on; one more is refused.
    QList<QByteArray> chunks;
    for (int i = 0; i < 50; ++i)
        chunks.append(QByteArray(1'000'000, 'x'));
    ChunkServer exact(chunks, false);
    auto c = MailConnection::open(u"127.0.0.1"_qs, exact.port());
    c->timeout = 0.5;
    QCOMPARE(kindAndText(failureOf(c->readLine())), u"timeout"_qs);
    QCOMPARE(c->buffered().size(), 50'000'000);

    chunks.append("y");
    ChunkServer over(chunks, false);
    auto d = MailConnection::open(u"127.0.0.1"_qs, over.port());
    // A 3 s time-out leaves time for all 50,000,001 bytes to arrive, so the failure comes from the
    // length bound, not from waiting.
    d->timeout = 3;
    QCOMPARE(kindAndText(failureOf(d->readLine())), u"protocolError: line too long"_qs);
}

void tst_MailConnection::closeWakesAReader()
{
    ChunkServer server({}, false);
    auto c = MailConnection::open(u"127.0.0.1"_qs, server.port());
    c->timeout = 30;
    // The read starts before the close is scheduled. A close 50 ms later must end it as closed,
    // well inside its 30 s time-out.
    auto reading = c->readLine();
    QTimer::singleShot(50, [c] { c->close(); });
    QCOMPARE(kindAndText(failureOf(std::move(reading))), u"closed"_qs);
}

void tst_MailConnection::refusedConnection()
{
    // A probe server listens and is then destroyed, which yields a loopback port that was just
    // free, so connecting to it is expected to be refused.
    const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    auto c = MailConnection::open(u"127.0.0.1"_qs, port);
    c->timeout = 3;
    // open itself does not fail; the refusal surfaces on the first write as a network error.
    const QString outcome = kindAndText(failureOf(c->write("x")));
    QVERIFY2(outcome.startsWith(u"network: "_qs), qPrintable(outcome));
}

void tst_MailConnection::certificateException_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("anyCertificate");
    QTest::newRow("IPv4 loopback") << u"127.0.0.1"_qs << true;
    QTest::newRow("localhost") << u"localhost"_qs << true;
    QTest::newRow("IPv6 loopback") << u"::1"_qs << true;
    QTest::newRow("LOCALHOST in capitals") << u"LOCALHOST"_qs << false;
    QTest::newRow("127.0.0.2") << u"127.0.0.2"_qs << false;
    QTest::newRow("localhost.example.test") << u"localhost.example.test"_qs << false;
}

void tst_MailConnection::certificateException()
{
    QFETCH(QString, host);
    QFETCH(bool, anyCertificate);
    QCOMPARE(MailConnection::acceptsAnyCertificate(host), anyCertificate);
}

QTEST_GUILESS_MAIN(tst_MailConnection)
#include "tst_MailConnection.moc"
