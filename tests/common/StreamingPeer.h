#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// An HTTP peer on 127.0.0.1 that answers every request with `head`, then sends `piece` every
// `everyMs` for as long as the client listens: an endless or trickling answer.
class StreamingPeer : public QObject {
public:
    StreamingPeer(QByteArray head, QByteArray piece, int everyMs)
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this, head, piece, everyMs] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write(head);
                auto *timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket, [socket, piece] {
                    // Only as fast as the client reads: the peer's own buffer stays small.
                    if (socket->bytesToWrite() < 1024 * 1024)
                        socket->write(piece);
                });
                timer->start(everyMs);
            }
        });
    }
    QUrl url(const QString &path) const { return QUrl(u"http://127.0.0.1:%1%2"_qs.arg(server.serverPort()).arg(path)); }

    QTcpServer server;
};
