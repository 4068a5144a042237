/*
 * Listens on a loopback port and, for each accepted socket, collects bytes until a whole HTTP
 * request has arrived: the head, then as many body bytes as Content-Length says. Each request is
 * parsed, appended to requests and answered from the replies queue. The socket is deleted once it
 * disconnects, and m_open counts the sockets between accept and disconnect.
 */
#include "MockModelServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

QJsonObject MockModelServer::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QString MockModelServer::Request::message(qsizetype position) const
{
    return json().value(u"messages"_qs).toArray().at(position).toObject().value(u"content"_qs).toString();
}

MockModelServer::MockModelServer()
{
    // Port 0 lets the system pick a free port, and base reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several sockets, so the loop takes every pending
        // one.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QString MockModelServer::base() const
{
    return u"http://127.0.0.1:"_qs + QString::number(m_server.serverPort());
}

void MockModelServer::serve(QTcpSocket *socket)
{
    // Each socket has its own buffer, owned by the lambda, so partial reads add up across
    // readyRead signals.
    auto buffer = std::make_shared<QByteArray>();
    ++m_open;
    connect(socket, &QTcpSocket::disconnected, this, [this] { --m_open; });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        // The head is not complete yet, so the lambda waits for more bytes.
        if (headEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing header reads as 0, so the request is then taken to have no body.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // With the blank line at 100 and a length of 20, the request needs 124 bytes: 100, then 4
        // for CRLF CRLF, then 20.
        if (buffer->size() < headEnd + 4 + length)
            return;
        request.body = buffer->mid(headEnd + 4, length);
        // Only the consumed bytes are dropped, so any bytes after this request stay in the buffer.
        buffer->remove(0, headEnd + 4 + length);
        requests.append(request);
        // With two or more replies queued the first is taken, so the last one stays and repeats;
        // with none queued, a default 200 with an empty body is used.
        const Reply reply = replies.isEmpty() ? Reply{} : (replies.size() > 1 ? replies.takeFirst() : replies.first());
        if (reply.closeWithoutAnswer) {
            socket->abort();
            return;
        }
        // With status 0 the request is still recorded, but the socket is left open with no answer.
        if (reply.status == 0)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\nContent-Type: application/json\r\n"
            + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(answer);
        // The reply says Connection: close and the server then closes, so each connection carries
        // exactly one answer.
        socket->disconnectFromHost();
    });
}
