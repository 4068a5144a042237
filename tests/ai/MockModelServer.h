#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>

// A model service on 127.0.0.1 for the AI tests: it records every request it gets and plays back a
// queue of scripted answers (the last one repeats). An answer with status 0 is never sent, so the
// client waits into its time-out; `closeWithoutAnswer` drops the connection.
class MockModelServer : public QObject {
    Q_OBJECT

public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool closeWithoutAnswer = false;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        // Lower-cased names.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
        QJsonObject json() const;
        // The text of the chat message at `position` of the body's "messages" (0: the system text).
        QString message(qsizetype position) const;
    };

    MockModelServer();
    QString base() const;
    // Connections a client has opened and not yet closed.
    int openConnections() const { return m_open; }

    QList<Reply> replies;
    QList<Request> requests;

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    int m_open = 0;
};
