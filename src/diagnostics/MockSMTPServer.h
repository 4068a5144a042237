#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <optional>
#include <stdexcept>

class QTcpSocket;

// A small SMTP submission server on the loopback interface for the console checks and tests. It
// answers a fixed set of commands with canned replies and records every line it receives, so a
// check can read back exactly what the client sent. It can demand one exact AUTH line and refuse
// one recipient.
class MockSMTPServer : public QObject {
    Q_OBJECT
public:
    class ListenError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    MockSMTPServer(std::optional<QString> reject, QString authMethods, std::optional<QString> expectedAuth);
    ~MockSMTPServer() override;

    // Starts listening on 127.0.0.1 on a port the system picks and returns it; throws ListenError.
    quint16 start();
    void stop();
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
    void serve(QTcpSocket *socket);
    void receive(QTcpSocket *socket, Session *session);

    QTcpServer listener;
    QStringList transcript;
};
