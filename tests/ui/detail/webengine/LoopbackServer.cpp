/*
 * Starts a local HTTP server on construction that answers every request with one fixed picture and
 * then closes the connection. It counts accepted connections and records each request path. url
 * builds an address under localhost on the server's port.
 */
#include "LoopbackServer.h"

#include <QTcpSocket>

LoopbackServer::LoopbackServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++accepts;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Only the request line is read; its second word is the path, as in "GET /a.gif
                // HTTP/1.1".
                const QList<QByteArray> line = socket->readLine().split(' ');
                if (line.size() >= 2)
                    paths.insert(QString::fromLatin1(line[1]));
                // Content-Length must equal the byte count of the body written next.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 43\r\n"
                              "Connection: close\r\n\r\n");
                socket->write(QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Takes any free port on the loopback address; url reads it back through serverPort.
    m_server.listen(QHostAddress::LocalHost);
}

QString LoopbackServer::url(const QString &host, const QString &path) const
{
    return u"http://%1.localhost:%2%3"_qs.arg(host).arg(m_server.serverPort()).arg(path);
}
