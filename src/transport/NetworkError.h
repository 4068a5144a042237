#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <exception>

// A failure reported by the socket or the TLS layer (refused, unreachable, reset, handshake). It
// passes through the transport unchanged; IMAPClient::isDropped counts it as a lost connection.
class NetworkError : public std::exception {
public:
    NetworkError(QAbstractSocket::SocketError code, QString text);

    QAbstractSocket::SocketError code;
    QString text;

    QString errorDescription() const { return text; }
    const char *what() const noexcept override { return utf8.constData(); }

private:
    QByteArray utf8;
};
