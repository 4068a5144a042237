/*
 * Relays each accepted client to a fresh upstream socket on the target port, recording the
 * client's lines and passing the server's bytes back. Each connection keeps its own pending buffer
 * and cut flag in shared pointers, captured by the lambdas that need them. The open counter rises
 * on accept and falls when the client disconnects.
 */
#include "LineProxy.h"

#include <QTcpSocket>

LineProxy::LineProxy(quint16 target) : target(target)
{
    // Port 0 lets the system pick a free port, read back by port().
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, &LineProxy::accept);
}

LineProxy::~LineProxy() = default;

void LineProxy::accept()
{
    while (QTcpSocket *client = server.nextPendingConnection()) {
        // Parented to the client, so the upstream socket is deleted along with it.
        auto *upstream = new QTcpSocket(client);
        auto pending = std::make_shared<QByteArray>();
        auto cutArmed = std::make_shared<bool>(false);
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream, cutArmed] {
            const QByteArray bytes = upstream->readAll();
            if (!*cutArmed) {
                client->write(bytes);
                return;
            }
            // Once armed, only the first chunk back is halved (41 bytes pass 20, for example), and
            // both sockets are aborted.
            client->write(bytes.left(bytes.size() / 2));
            client->flush();
            upstream->abort();
            client->abort();
        });
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        ++open;
        connect(client, &QTcpSocket::disconnected, client, [this, client, upstream] {
            --open;
            upstream->disconnectFromHost();
            client->deleteLater();
        });
        // Buffers client bytes until upstream connects; a partial line waits in pending for its
        // newline.
        auto relay = [this, client, upstream, pending, cutArmed] {
            *pending += client->readAll();
            if (upstream->state() != QAbstractSocket::ConnectedState)
                return;
            qsizetype end;
            while ((end = pending->indexOf('\n')) >= 0) {
                const QByteArray line = pending->left(end + 1);
                pending->remove(0, end + 1);
                lines.append(line.trimmed());
                if (beforeForwarding)
                    beforeForwarding(lines.last());
                upstream->write(line);
                if (cutDuringAnswer && cutDuringAnswer(lines.last()))
                    *cutArmed = true;
            }
        };
        connect(client, &QTcpSocket::readyRead, client, relay);
        // Also runs on connect, flushing lines that arrived while upstream was still connecting.
        connect(upstream, &QTcpSocket::connected, client, relay);
        upstream->connectToHost(QHostAddress::LocalHost, target);
    }
}
