#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

// A bare IMAP session over a plain socket, the baseline beside the client in benchmarks: commands
// go out as written, answers are read up to their tagged line and never parsed.
class RawSession {
public:
    // Connects to 127.0.0.1:port and reads the greeting.
    explicit RawSession(quint16 port);
    bool connected() const { return open; }
    // Sends every command at once, each under a tag of its own, and reads until the last one's
    // tagged line. Everything read; empty when the connection failed or went quiet.
    QByteArray send(const QList<QByteArray> &commands);
    QByteArray send(const QByteArray &command) { return send(QList<QByteArray>{command}); }

private:
    QTcpSocket socket;
    bool open = false;
    int tag = 0;
};
