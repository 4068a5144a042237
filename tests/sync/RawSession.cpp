#include "RawSession.h"

#include <QHostAddress>

namespace {

// Generous for a loopback server under load; a benchmark that waits this long is broken anyway.
constexpr int quietMilliseconds = 30000;

} // namespace

RawSession::RawSession(quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    open = socket.waitForConnected(quietMilliseconds) && socket.waitForReadyRead(quietMilliseconds);
    if (!open)
        return;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.readAll();
}

QByteArray RawSession::send(const QList<QByteArray> &commands)
{
    if (!open || commands.isEmpty())
        return {};
    QByteArray out;
    QByteArray last;
    for (const QByteArray &command : commands) {
        last = "R" + QByteArray::number(++tag);
        out += last + ' ' + command + "\r\n";
    }
    socket.write(out);
    // Starts with a line end so that a tagged line arriving first is found like any other; each
    // read scans only what it added, as the client's own reader does.
    QByteArray received = "\n";
    const QByteArray needle = "\n" + last + ' ';
    qsizetype searchFrom = 0;
    qsizetype tagAt = -1;
    while (true) {
        if (tagAt < 0) {
            tagAt = received.indexOf(needle, searchFrom);
            searchFrom = tagAt < 0 ? std::max<qsizetype>(0, received.size() - needle.size() + 1) : tagAt + 1;
        }
        // The tagged line may arrive in pieces: its end is looked for only past what was seen.
        if (tagAt >= 0) {
            if (received.indexOf('\n', searchFrom) >= 0)
                return received;
            searchFrom = received.size();
        }
        if (!socket.waitForReadyRead(quietMilliseconds)) {
            open = false;
            return {};
        }
        received += socket.readAll();
    }
}
