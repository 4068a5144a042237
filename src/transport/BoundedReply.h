#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

// Bounds a network reply the way a stall time-out cannot: a transfer time-out restarts on every
// byte, so a peer that keeps sending holds the reply, and the memory it fills, for ever. The reply is
// aborted once its body passes `maxBytes` or the whole transfer passes `maxMs`; the caller asks
// which happened before it reads the reply's error.
class BoundedReply : public QObject {
public:
    BoundedReply(QNetworkReply *reply, qint64 maxBytes, int maxMs);

    bool tooLarge() const { return m_tooLarge; }
    bool tooSlow() const { return m_tooSlow; }
    bool exceeded() const { return m_tooLarge || m_tooSlow; }

private:
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    bool m_tooLarge = false;
    bool m_tooSlow = false;
};
