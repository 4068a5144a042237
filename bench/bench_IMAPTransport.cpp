// Parsing of summary FETCH responses, and the cost of one command round trip on loopback.
#include "FetchItem.h"
#include "IMAPClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace {

// A summary FETCH answer in the shape Dovecot gives for the client's item list.
QByteArray summaryResponse(int seq)
{
    const QByteArray header = "From: Sender " + QByteArray::number(seq) + " <s" + QByteArray::number(seq)
        + "@example.test>\r\nTo: me@example.test\r\nSubject: Quarterly numbers, part " + QByteArray::number(seq)
        + "\r\nDate: Tue, 05 Mar 2024 09:15:00 +0100\r\nMessage-ID: <" + QByteArray::number(seq)
        + "@example.test>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    const QByteArray preview(300, 'p');
    return "* " + QByteArray::number(seq) + " FETCH (UID " + QByteArray::number(seq + 1000)
        + " FLAGS (\\Seen $Forwarded) INTERNALDATE \"05-Mar-2024 09:15:00 +0100\" RFC822.SIZE 4312 BODYSTRUCTURE "
          "((\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"quoted-printable\" 812 21 NIL NIL NIL NIL)"
          "(\"application\" \"pdf\" (\"name\" \"a.pdf\") NIL NIL \"base64\" 2300 NIL (\"attachment\" (\"filename\" "
          "\"a.pdf\")) NIL NIL) \"mixed\" (\"boundary\" \"b1\") NIL NIL NIL) BODY[HEADER.FIELDS (FROM TO CC REPLY-TO "
          "SUBJECT DATE MESSAGE-ID)] {"
        + QByteArray::number(header.size()) + "}\r\n" + header + " BODY[TEXT]<0> {" + QByteArray::number(preview.size())
        + "}\r\n" + preview + ")\r\n";
}

QList<QList<Segment>> split(const QByteArray &wire, qint64 &bytes)
{
    QList<QList<Segment>> responses;
    qsizetype pos = 0;
    bytes = wire.size();
    while (pos < wire.size()) {
        QList<Segment> segments;
        while (true) {
            const qsizetype lf = wire.indexOf('\n', pos);
            QByteArray line = wire.mid(pos, lf - pos - 1);
            pos = lf + 1;
            const auto n = IMAPClient::literalLength(line);
            segments.append({Segment::Kind::text, line});
            if (!n)
                break;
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
    for (int i = 1; i <= 10000; ++i)
        wire += summaryResponse(i);
    qint64 bytes = 0;
    const auto responses = split(wire, bytes);
    for (auto _ : state) {
        qint64 uids = 0;
        for (const auto &segments : responses) {
            const IMAPResponse r = IMAPClient::responseFrom(segments, QString::fromUtf8(segments.first().bytes.left(400)));
            const FetchItem item(r);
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
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connect(s, &QTcpSocket::readyRead, s, [s] {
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
    IMAPClient client({u"127.0.0.1"_qs, echo.server.serverPort(), Security::none}, u"u"_qs, u"p"_qs, std::nullopt);
    client.conn = MailConnection::open(u"127.0.0.1"_qs, echo.server.serverPort());
    for (auto _ : state) {
        QEventLoop loop;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            for (int i = 0; i < 1000; ++i)
                co_await client.noop();
            done = true;
            loop.quit();
        };
        auto task = run();
        if (!done)
            loop.exec();
    }
}
BENCHMARK(BM_Noop1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
