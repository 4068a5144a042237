/*
 * Listens on the IPv4 loopback address at a port the system picks and hands each accepted socket
 * to the subclass's `serve`.
 */
#include "LoopbackListener.h"

#include <QTcpSocket>

LoopbackListener::LoopbackListener()
{
    connect(&listener, &QTcpServer::newConnection, this, [this] {
        // Takes every pending connection, since one signal can stand for several.
        while (QTcpSocket *socket = listener.nextPendingConnection())
            serve(socket);
    });
}

LoopbackListener::~LoopbackListener() = default;

quint16 LoopbackListener::start()
{
    if (!listener.listen(QHostAddress::LocalHost, 0))
        throw ListenError(listener.errorString().toStdString());
    return listener.serverPort();
}

void LoopbackListener::stop()
{
    listener.close();
}
