#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A plain TCP relay on 127.0.0.1 between a client and a server port. It hands on what the client
// sends one line at a time, after recording it and letting `beforeForwarding` act on the server
// first (a doveadm command "during" that command, say); the server's bytes pass straight through.
class LineProxy : public QObject {
    Q_OBJECT
public:
    explicit LineProxy(quint16 target);
    ~LineProxy() override;

    quint16 port() const { return server.serverPort(); }
    // Called with each complete client line (CR LF removed) before it reaches the server.
    std::function<void(const QByteArray &line)> beforeForwarding;
    // Answers true for a client line after which the connection breaks: the line reaches the
    // server, and the first bytes of what comes back are cut in half, the front half passed on,
    // and both sides closed, as when a network drops in the middle of an answer.
    std::function<bool(const QByteArray &line)> cutDuringAnswer;
    // Every client line so far, across connections.
    QList<QByteArray> lines;
    // Client connections not yet closed.
    int open = 0;

private:
    void accept();

    quint16 target;
    QTcpServer server;
};
