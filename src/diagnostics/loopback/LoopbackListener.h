#pragma once

#include <QObject>
#include <QTcpServer>

#include <stdexcept>

class QTcpSocket;

// The listening half of the loopback test servers: 127.0.0.1 on a port the system picks, each new
// connection handed to `serve`.
class LoopbackListener : public QObject {
public:
    class ListenError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    LoopbackListener();
    ~LoopbackListener() override;

    // Starts listening and returns the port; throws ListenError.
    quint16 start();
    // No new connections; open ones are still answered.
    void stop();

protected:
    virtual void serve(QTcpSocket *socket) = 0;

private:
    QTcpServer listener;
};
