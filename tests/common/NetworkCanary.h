#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTest>

#include <memory>

// A loopback address a view must never fetch from, for markup that has to stay text. Its silence is
// taken only after a fetch started later by the same engine has arrived elsewhere: the engine loads
// pictures in order, so one the view started before would have come first.
class NetworkCanary {
public:
    NetworkCanary()
    {
        m_canary.listen(QHostAddress::LocalHost);
        m_later.listen(QHostAddress::LocalHost);
    }

    // An address on the canary.
    QString url(const QString &path) const
    {
        return u"http://127.0.0.1:%1/%2"_qs.arg(m_canary.serverPort()).arg(path);
    }

    // Loads a picture from the other server through `engine` and waits until it is asked for; true when
    // nothing reached the canary meanwhile.
    bool quietThrough(QQmlEngine &engine)
    {
        QQmlComponent component(&engine);
        component.setData(u"import QtQuick\nImage { source: \"http://127.0.0.1:%1/later.png\" }"_qs
                              .arg(m_later.serverPort())
                              .toUtf8(),
                          QUrl());
        const std::unique_ptr<QObject> picture(component.create());
        if (!picture || !QTest::qWaitFor([this] { return m_later.hasPendingConnections(); }, 60'000))
            return false;
        // A connection the kernel holds but the event loop has not seen yet counts as well.
        return !m_canary.hasPendingConnections() && !m_canary.waitForNewConnection(0);
    }

private:
    QTcpServer m_canary;
    QTcpServer m_later;
};
