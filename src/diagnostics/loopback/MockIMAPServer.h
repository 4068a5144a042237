#pragma once

#include "LoopbackListener.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QTcpSocket;

// A small IMAP server on the loopback interface for the console checks and tests. It answers a
// fixed set of commands with canned replies, can demand one exact login line, can run XOAUTH2 as a
// two-step exchange, and holds back every reply by `delay` so a client that does not wait for its
// answers is caught out. It reads lines only: a literal's bytes are taken as lines of their own.
class MockIMAPServer : public LoopbackListener {
public:
    MockIMAPServer(double delay, std::optional<QString> expectedLogin, bool oauth,
                   std::optional<QString> oauthChallenge);
    ~MockIMAPServer() override;

    // Starts listening and remembers the port; throws ListenError.
    quint16 start();

    // Commands that arrived while the answer to an earlier command on their connection was still held
    // back: what a client sent without waiting (a pipeline).
    int pipelined() const { return m_pipelined; }

    quint16 port = 0;
    double delay;
    std::optional<QString> expectedLogin;
    QString authCapabilities;
    std::optional<QString> oauthChallenge;
    // Runs `write` once a reply has been held back `wait`; tests take the replies' timing in hand.
    std::function<void(std::chrono::milliseconds wait, std::function<void()> write)> hold;

private:
    struct Session {
        QByteArray buffer;
        QString selected;
        // Answers not yet written, in order; the first one's hold is running.
        QStringList waiting;
        std::optional<QString> authTag;
    };

    void serve(QTcpSocket *socket) override;
    void receive(QTcpSocket *socket, Session *session);
    void answer(QTcpSocket *socket, Session *session, const QString &line);
    void send(QTcpSocket *socket, const QString &reply);
    void holdFirst(QTcpSocket *socket, Session *session);

    int m_pipelined = 0;
};
