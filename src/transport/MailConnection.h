#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>

// The byte stream under the IMAP and SMTP clients: one TCP connection, optionally upgraded to TLS,
// with a buffer from which the protocols take whole lines and counted runs of bytes. Reads and
// writes throw MailError (closed, timeout, protocolError) or NetworkError; a reader waiting when
// the connection is closed under it wakes with MailError::closed, never hangs.
class MailConnection : public QObject {
    Q_OBJECT
public:
    // A line longer than this without a line feed is refused rather than buffered without bound.
    static constexpr qsizetype maxLineBytes = 50'000'000;
    // One read takes at most this much, so a large literal arrives in few reads.
    static constexpr qint64 readChunk = 262'144;

    // Starts connecting at once and never waits; an unreachable host shows up as an error of the
    // first read or write.
    MailConnection(QString host, quint16 port);
    ~MailConnection() override;

    // Owners hold connections through this, so a reader keeps the object alive while it waits and
    // the socket is never deleted inside its own signal.
    static std::shared_ptr<MailConnection> open(const QString &host, quint16 port);

    // A line of more than `maxBytes` bytes is a protocol error.
    QCoro::Task<QByteArray> readLine(qsizetype maxBytes = maxLineBytes);
    QCoro::Task<QByteArray> readBytes(qsizetype count);
    QCoro::Task<void> write(QByteArray data);
    // TLS in place on the open stream (implicit TLS right after creation, or after a STARTTLS
    // reply). Bytes already received in the clear are a protocol error: a man in the middle could
    // have injected them before the handshake (the STARTTLS buffering attack, RFC 3207 section 6).
    QCoro::Task<void> startTLS();
    void close();

    // Exactly the three local names may present any certificate (local bridges use self-signed
    // ones); every other host gets normal validation against the configured name.
    static bool acceptsAnyCertificate(const QString &host)
    {
        return host == u"127.0.0.1"_qs || host == u"localhost"_qs || host == u"::1"_qs;
    }

    // Bytes received and not yet taken by a reader.
    const QByteArray &buffered() const { return buffer; }
    bool isClosed() const { return closedLocally; }

    QString host;
    quint16 port = 0;
    bool isTLS = false;
    // Seconds; each wait for data or for write progress may last this long.
    double timeout = 40;

signals:
    void wake();

private:
    enum class Wake { activity, timeout, closed };
    struct Waiter;

    QCoro::Task<void> fill();
    QCoro::Task<void> waitConnected();
    // One wait on a connected socket that must make progress (writing, the TLS handshake): throws
    // when the connection is closed or fails, or when nothing happens within the time-out.
    QCoro::Task<void> awaitProgress();
    Waiter waitForActivity(int milliseconds);
    [[noreturn]] void throwSocketFailure();
    int timeoutMilliseconds() const;
    QByteArray takeFront(qsizetype count);

    QSslSocket *socket;
    QByteArray buffer;
    qsizetype bufferStart = 0;
    bool closedLocally = false;
    bool failed = false;
    QAbstractSocket::SocketError lastError = QAbstractSocket::UnknownSocketError;
    QString lastErrorText;
};

// Waits until the socket shows activity (data, write progress, a state change or an error), the
// connection is closed, or the time runs out. Disconnects everything on destruction, so a frame
// destroyed while suspended is never resumed.
struct MailConnection::Waiter {
    MailConnection *connection;
    int milliseconds;
    std::coroutine_handle<> handle;
    QList<QMetaObject::Connection> links;
    std::unique_ptr<QTimer> timer;
    Wake result = Wake::activity;
    bool fired = false;

    Waiter(MailConnection *c, int ms) : connection(c), milliseconds(ms) {}
    Waiter(Waiter &&) = default;
    ~Waiter() { unlink(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    Wake await_resume() { return result; }
    void fire(Wake reason);
    void unlink();
};
