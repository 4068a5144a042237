#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The head of a request a browser sends to the loopback redirect address: whether it is a GET and
// the query items of its target.
struct LoopbackRequest {
    bool isGet = false;
    QHash<QString, QString> query;

    // `head` ends before the blank line; only its first line is read.
    static LoopbackRequest parse(const QByteArray &head);
};
