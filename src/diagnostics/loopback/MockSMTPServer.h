#pragma once

#include "LoopbackListener.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTcpSocket;

// A small SMTP submission server on the loopback interface for the console checks and tests. It
// answers a fixed set of commands with canned replies and records every line it receives, so a
// check can read back exactly what the client sent. It can demand one exact AUTH line and refuse
// one recipient.
class MockSMTPServer : public LoopbackListener {
public:
    MockSMTPServer(std::optional<QString> reject, QString authMethods, std::optional<QString> expectedAuth);
    ~MockSMTPServer() override;

    // Every line received on any connection, in arrival order, without line ends.
    QStringList commands() const { return transcript; }

    std::optional<QString> reject;
    QString authMethods;
    std::optional<QString> expectedAuth;

private:
    struct Session {
        QByteArray buffer;
        bool readingData = false;
    };
    void serve(QTcpSocket *socket) override;
    void receive(QTcpSocket *socket, Session *session);

    QStringList transcript;
};
