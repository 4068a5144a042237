#pragma once

#include "PeerStart.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A port that was free a moment ago on 127.0.0.1.
quint16 freePort();

// A throw-away Dovecot started from tests/transport/peers/dovecot.sh.
class DovecotPeer {
public:
    ~DovecotPeer();
    PeerStart start(bool reduced);
    void stop();
    // doveadm -c <our config> args...; returns the exit code.
    int doveadm(const QStringList &args, const QByteArray &input = {}, QByteArray *output = nullptr) const;
    // Everything the IMAP sessions of `user` sent after login (Dovecot's rawlog).
    QByteArray rawlogIn(const QString &user) const;

    quint16 imapPort = 0;
    quint16 imapsPort = 0;

private:
    std::unique_ptr<QTemporaryDir> root;
    QString config;
};

// The aiosmtpd submission sink of tests/transport/peers/smtp_sink.py.
class SmtpSink {
public:
    ~SmtpSink();
    PeerStart start();
    void stop();
    // The messages received so far, in order.
    QList<QByteArray> spool() const;
    // The RCPT TO addresses of each message received so far, in order.
    QList<QStringList> recipients() const;

    quint16 starttlsPort = 0;
    quint16 tlsPort = 0;

private:
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<QProcess> process;
};
