#pragma once

#include "ReaderPageMessage.h"

#include <QJsonObject>
#include <QObject>

// The object the reader page reaches as "reader" through its web channel. Only the top page has the
// channel's transport; mail frames run no script. Until the channel is up the page queues its messages.
class ReaderBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void postMessage(const QJsonObject &message);

signals:
    // A message that passed `ReaderPageMessage::from`; malformed ones are dropped.
    void received(const ReaderPageMessage &message);
};
