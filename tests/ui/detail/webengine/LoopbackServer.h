#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>

// Stands in for every remote host: Chromium resolves any "*.localhost" name to loopback itself, so the
// mail's host names reach this server without DNS. Counts accepted connections and remembers each
// requested path; answers a small picture.
class LoopbackServer : public QObject
{
public:
    LoopbackServer();
    QString url(const QString &host, const QString &path) const;

    int accepts = 0;
    QSet<QString> paths;

private:
    QTcpServer m_server;
};
