// Parsing of summary FETCH responses, the cost of one command round trip on loopback, and
// fetchLatest against a loopback Dovecot next to the same FETCH over a bare socket.
#include "FetchItem.h"
#include "IMAPClient.h"
#include "IMAPResponseAssembler.h"
#include "RawSession.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A summary FETCH answer in the shape Dovecot gives for the client's item list.
QByteArray summaryResponse(int seq)
{
    // The header block travels as a literal, so its exact byte count is what goes into the `{n}`
    // prefix after HEADER.FIELDS.
    const QByteArray header = "From: Sender " + QByteArray::number(seq) + " <s" + QByteArray::number(seq)
        + "@example.test>\r\nTo: me@example.test\r\nSubject: Quarterly numbers, part " + QByteArray::number(seq)
        + "\r\nDate: Tue, 05 Mar 2024 09:15:00 +0100\r\nMessage-ID: <" + QByteArray::number(seq)
        + "@example.test>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    // 300 bytes of preview text, sent as the BODY[TEXT]<0> literal.
    const QByteArray preview(300, 'p');
    // Each response is one text line ending in a literal prefix, the header literal, a second text
    // line with the preview literal, and a closing ")\r\n".
    return "* " + QByteArray::number(seq) + " FETCH (UID " + QByteArray::number(seq + 1000)
        + " FLAGS (\\Seen $Forwarded) INTERNALDATE \"05-Mar-2024 09:15:00 +0100\" RFC822.SIZE 4312 BODYSTRUCTURE "
          "((\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"quoted-printable\" 812 21 NIL NIL NIL NIL)"
          "(\"application\" \"pdf\" (\"name\" \"a.pdf\") NIL NIL \"base64\" 2300 NIL (\"attachment\" (\"filename\" "
          "\"a.pdf\")) NIL NIL) \"mixed\" (\"boundary\" \"b1\") NIL NIL NIL) BODY[HEADER.FIELDS (FROM TO CC REPLY-TO "
          "SUBJECT DATE MESSAGE-ID)] {"
        + QByteArray::number(header.size()) + "}\r\n" + header + " BODY[TEXT]<0> {" + QByteArray::number(preview.size())
        + "}\r\n" + preview + ")\r\n";
}

// Cuts the wire bytes into responses, each a list of segments alternating between text lines and
// literals, in the form the assembler takes. `bytes` receives the whole wire size for the
// throughput figure.
QList<QList<Segment>> split(const QByteArray &wire, qint64 &bytes)
{
    QList<QList<Segment>> responses;
    qsizetype pos = 0;
    bytes = wire.size();
    while (pos < wire.size()) {
        QList<Segment> segments;
        while (true) {
            const qsizetype lf = wire.indexOf('\n', pos);
            // `lf - pos - 1` leaves out both the LF and the CR before it, so every line here must
            // end in CRLF.
            QByteArray line = wire.mid(pos, lf - pos - 1);
            pos = lf + 1;
            // A line whose end announces a literal yields its length. A line without one completes
            // the response.
            const auto n = IMAPResponseAssembler::literalLength(line);
            segments.append({Segment::Kind::text, line});
            if (!n)
                break;
            // The literal is taken by byte count, not by line, and the next text line starts right
            // after it, for example " BODY[TEXT]<0> {300}".
            segments.append({Segment::Kind::literal, wire.mid(pos, *n)});
            pos += *n;
        }
        responses.append(segments);
    }
    return responses;
}

void BM_ParseSummaryFetch(benchmark::State &state)
{
    QByteArray wire;
    // The 10,000 responses are built and split once, outside the timed loop.
    for (int i = 1; i <= 10000; ++i)
        wire += summaryResponse(i);
    qint64 bytes = 0;
    const auto responses = split(wire, bytes);
    for (auto _ : state) {
        qint64 uids = 0;
        for (const auto &segments : responses) {
            const IMAPResponse r = IMAPResponseAssembler::responseFrom(segments, QString::fromUtf8(segments.first().bytes.left(400)));
            const FetchItem item(r);
            // Each UID is `seq + 1000`, so a pass in which every UID parses sums to 50,005,000 +
            // 10,000,000 = 60,005,000. The sum keeps the parse from being optimised away.
            uids += item.uid().value_or(0);
        }
        benchmark::DoNotOptimize(uids);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ParseSummaryFetch)->Unit(benchmark::kMillisecond);

// A server that answers every tagged line with "<tag> OK done".
class Echo : public QObject {
public:
    Echo()
    {
        // Port 0 lets the system choose a free loopback port, read back through `serverPort()`.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            // Low delay turns off Nagle's algorithm, so each short reply is sent at once instead
            // of waiting to be coalesced.
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connect(s, &QTcpSocket::readyRead, s, [s] {
                // Every complete line in the buffer is answered, and its tag is the text before
                // the first space.
                while (s->canReadLine()) {
                    const QByteArray line = s->readLine();
                    s->write(line.left(line.indexOf(' ')) + " OK done\r\n");
                }
            });
        });
    }
    QTcpServer server;
};

void BM_Noop1000(benchmark::State &state)
{
    Echo echo;
    // The client gets the echo server's address, dummy credentials, and a connection already
    // opened to the same port.
    IMAPClient client({u"127.0.0.1"_qs, echo.server.serverPort(), Security::none}, u"u"_qs, u"p"_qs, std::nullopt,
                      {MailConnection::open(u"127.0.0.1"_qs, echo.server.serverPort()), {}});
    for (auto _ : state) {
        QEventLoop loop;
        bool done = false;
        // One iteration is 1,000 sequential NOOP round trips, each awaited before the next is
        // sent.
        auto run = [&]() -> QCoro::Task<void> {
            for (int i = 0; i < 1000; ++i)
                co_await client.noop();
            done = true;
            loop.quit();
        };
        auto task = run();
        // If the coroutine finished without suspending, `quit()` has already run, and `exec()`
        // would then wait forever; `done` skips it.
        if (!done)
            loop.exec();
    }
}
BENCHMARK(BM_Noop1000)->Unit(benchmark::kMillisecond);

// A throw-away Dovecot (the transport tests' fixture script) whose user bob has `messageCount`
// small messages in INBOX, written as Maildir files: 10,000 APPENDs would take far longer.
class DovecotMailbox {
public:
    // Ten thousand messages and a 300-byte preview, shared by the mailbox writer and the fetch
    // benchmark.
    static constexpr int messageCount = 10000;
    static constexpr int previewBytes = 300;

    ~DovecotMailbox() { stop(); }

    // Empty when running; otherwise why not.
    const QString &start()
    {
        // Only the first call tries to start the peer. Later calls return the same result, whether
        // success or the reason it failed.
        if (started)
            return why;
        started = true;
        why = startPeer();
        return why;
    }

    void stop()
    {
        // Does nothing when the peer never started or was already stopped, so both `main` and the
        // destructor may call it.
        if (!root)
            return;
        QProcess::execute(QStringLiteral(WRENFIELD_DOVECOT_SCRIPT), {u"stop"_qs, root->path()});
        root.reset();
    }

    quint16 imapPort = 0;

private:
    QString startPeer()
    {
        // Each early return is a human-readable reason, which the benchmark reports as its skip
        // message.
        if (!QFileInfo::exists(u"/usr/sbin/dovecot"_qs))
            return u"Dovecot is not installed (Debian package dovecot-imapd)"_qs;
        if (geteuid() != 0)
            return u"the Dovecot peer needs root to switch to its mail user"_qs;
        root = std::make_unique<QTemporaryDir>();
        // The IMAP port is kept for the client. A second free port goes to the script as another
        // argument.
        imapPort = freePort();
        QProcess script;
        script.start(QStringLiteral(WRENFIELD_DOVECOT_SCRIPT),
                     {u"start"_qs, root->path(), QString::number(imapPort), QString::number(freePort()), u"full"_qs});
        // Waits up to 20 s. On failure the temporary root is dropped and the script's standard
        // error becomes the reason.
        if (!script.waitForFinished(20000) || script.exitCode() != 0) {
            const QString error = QString::fromUtf8(script.readAllStandardError());
            root.reset();
            return u"Dovecot did not start: "_qs + error;
        }
        // Dovecot makes the Maildir on first access; the files then go straight into cur/.
        const QString config = root->path() + u"/dovecot/dovecot.conf"_qs;
        QProcess doveadm;
        doveadm.start(u"doveadm"_qs, {u"-c"_qs, config, u"mailbox"_qs, u"status"_qs, u"-u"_qs, u"bob"_qs,
                                      u"messages"_qs, u"INBOX"_qs});
        if (!doveadm.waitForFinished(10000) || doveadm.exitCode() != 0)
            return u"doveadm could not open the mailbox"_qs;
        const QByteArray cur = QFile::encodeName(root->path() + u"/dovecot/mail/bob/Maildir/cur/"_qs);
        // The files belong to whichever user the script runs the mail processes as: the owner of cur/.
        struct stat owner;
        // The owner and group of cur/ are read here so that each written file can be handed to
        // them with `fchown`.
        if (::stat(cur.constData(), &owner) != 0)
            return u"the Maildir was not made"_qs;
        for (int i = 1; i <= messageCount; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray message = "From: Sender " + n + " <s" + n
                + "@example.test>\r\nTo: bob@example.test\r\nSubject: Quarterly numbers, part " + n
                + "\r\nDate: Tue, 05 Mar 2024 09:15:00 +0100\r\nMessage-ID: <" + n
                + "@example.test>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + QByteArray(400, 'b')
                + "\r\n";
            // A Maildir file name in cur/ carries its flags after ":2,". Every third message gets
            // S (Seen), so 3,333 of the 10,000 are read.
            const QByteArray path = cur + "1700000000.M" + n + "P1.bench:2," + (i % 3 == 0 ? "S" : "");
            // `O_EXCL` makes the open fail if the file already exists, rather than overwriting it.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                return u"could not write a Maildir file"_qs;
            // A short write or a failed chown both count as failure. The descriptor is closed
            // either way.
            const bool ok = ::write(fd, message.constData(), size_t(message.size())) == message.size()
                && ::fchown(fd, owner.st_uid, owner.st_gid) == 0;
            ::close(fd);
            if (!ok)
                return u"could not write a Maildir file"_qs;
        }
        return {};
    }

    static quint16 freePort()
    {
        // Listening on port 0 makes the system pick a free port. The probe releases it when it is
        // destroyed on return.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    std::unique_ptr<QTemporaryDir> root;
    bool started = false;
    QString why;
};

// One peer for the whole process, started lazily by the fetch benchmark and stopped in `main`.
DovecotMailbox dovecot;

// Mean milliseconds per iteration of the two sides, for the ratio printed at the end.
std::optional<double> clientMilliseconds;
// Both values are set only when the fetch benchmark runs to its end, and `main` prints the ratio
// only when both are present.
std::optional<double> rawMilliseconds;

std::unique_ptr<IMAPClient> dovecotClient()
{
    // Logs in as bob and selects INBOX synchronously before returning, so every fetch starts on a
    // selected mailbox.
    auto client = std::make_unique<IMAPClient>(ServerConfig{u"127.0.0.1"_qs, dovecot.imapPort, Security::none},
                                               u"bob"_qs, u"bob-pw-2"_qs, std::nullopt);
    TestSupport::run([&]() -> QCoro::Task<int> {
        co_await client->connect();
        co_await client->select(u"INBOX"_qs);
        co_return 0;
    }());
    return client;
}

// Both sides in turn within each iteration, so a machine whose load changes during the run
// weighs on both alike and the ratio stays meaningful.
void BM_FetchLatestVersusRawSocket(benchmark::State &state)
{
    // When the peer cannot run, the benchmark is skipped with the reason rather than failing.
    if (const QString &why = dovecot.start(); !why.isEmpty()) {
        state.SkipWithError(qPrintable(u"skipped: "_qs + why));
        return;
    }
    const auto client = dovecotClient();
    RawSession session(dovecot.imapPort);
    session.send("LOGIN bob bob-pw-2");
    session.send("SELECT INBOX");
    if (!session.connected()) {
        state.SkipWithError("no connection to Dovecot");
        return;
    }
    // The raw side sends exactly the items the client asks for.
    const QByteArray items = client->summaryItems(DovecotMailbox::previewBytes).toUtf8();
    auto raw = [&] { return session.send("FETCH 1:* " + items); };
    auto fetch = [&] {
        return TestSupport::run(client->fetchLatest(DovecotMailbox::messageCount, DovecotMailbox::previewBytes)).size();
    };
    // The first FETCH makes Dovecot build its cache; both sides measure the warm server.
    if (fetch() != DovecotMailbox::messageCount || !raw().contains("\nR3 OK")) {
        state.SkipWithError("the warm-up FETCH failed");
        return;
    }
    // Each side has its own timer, totalled in milliseconds, while the iteration's own time covers
    // both.
    double clientTotal = 0, rawTotal = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(fetch());
        clientTotal += double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        benchmark::DoNotOptimize(raw());
        rawTotal += double(timer.nsecsElapsed()) / 1e6;
    }
    const double iterations = double(state.iterations());
    clientMilliseconds = clientTotal / iterations;
    rawMilliseconds = rawTotal / iterations;
    state.counters["client_ms"] = *clientMilliseconds;
    state.counters["raw_ms"] = *rawMilliseconds;
    // The ratio is the client's mean time over the raw socket's. A value of 2 means `fetchLatest`
    // takes twice as long as the bare FETCH.
    state.counters["ratio"] = *clientMilliseconds / *rawMilliseconds;
    session.send("LOGOUT");
    TestSupport::run([&]() -> QCoro::Task<int> {
        co_await client->disconnect();
        co_return 0;
    }());
}
// Five iterations, each of which runs both full 10,000-message fetches.
BENCHMARK(BM_FetchLatestVersusRawSocket)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The Qt application object provides the event loops that the sockets and coroutines run on.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer is stopped here, before the summary is printed, rather than left to the global's
    // destructor at exit.
    dovecot.stop();
    // The summary line is printed only when the fetch benchmark ran rather than being skipped or
    // filtered out.
    if (clientMilliseconds && rawMilliseconds)
        std::printf("fetchLatest(%d) against Dovecot: %.1f ms, same FETCH over a raw socket: %.1f ms, ratio %.2f "
                    "(aim: 2.00 or less)\n",
                    DovecotMailbox::messageCount, *clientMilliseconds, *rawMilliseconds,
                    *clientMilliseconds / *rawMilliseconds);
    return 0;
}
