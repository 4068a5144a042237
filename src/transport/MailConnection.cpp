/*
 * Implements the buffered byte stream on a QSslSocket, with each wait written as a coroutine.
 * fill() appends socket data to buffer, readLine and readBytes cut from its front through
 * takeFront, and write waits until the socket's own queues drain. Every wait uses a Waiter, which
 * resumes on the first socket signal, on the wake signal or on a single-shot timer. close() queues
 * wake so that a suspended reader ends with MailError::closed. errorOccurred records failed,
 * lastError and lastErrorText, which throwSocketFailure turns into an exception.
 */
#include "MailConnection.h"

#include "MailError.h"
#include "NetworkError.h"

#include <QSslConfiguration>
#include <qcoro/qcorotimer.h>
#include <limits>

MailConnection::MailConnection(QString host_, quint16 port_)
    : host(std::move(host_)), port(port_), socket(new QSslSocket(this))
{
    // Sets TCP no-delay, so short commands are sent at once rather than held back to be combined.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        failed = true;
        lastError = error;
        lastErrorText = socket->errorString();
    });
    connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &) {
        // Only the local names skip validation; for any other host the errors stay and the
        // handshake fails.
        if (acceptsAnyCertificate(host))
            socket->ignoreSslErrors();
    });
    socket->connectToHost(host, port);
}

MailConnection::~MailConnection() = default;

std::shared_ptr<MailConnection> MailConnection::open(const QString &host, quint16 port)
{
    // The deleter closes first, which wakes any waiter, and defers deletion to the event loop, so
    // the last owner may let go from inside a socket signal.
    return std::shared_ptr<MailConnection>(new MailConnection(host, port),
                                           [](MailConnection *c) {
                                               c->close();
                                               c->deleteLater();
                                           });
}

int MailConnection::timeoutMilliseconds() const
{
    const double ms = timeout * 1000.0;
    // Written as !(ms >= 1) so that NaN and anything under a millisecond wait 1 ms; the default of
    // 40 seconds gives 40000.
    if (!(ms >= 1))
        return 1;
    if (ms > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(ms);
}

void MailConnection::Waiter::await_suspend(std::coroutine_handle<> h)
{
    handle = h;
    QSslSocket *s = connection->socket;
    // Each wake reason gets its own slot, and fire() keeps only the first one to arrive.
    auto on = [this](Wake reason) { return [this, reason] { fire(reason); }; };
    links << QObject::connect(s, &QIODevice::readyRead, connection, on(Wake::activity))
          << QObject::connect(s, &QIODevice::bytesWritten, connection, on(Wake::activity))
          << QObject::connect(s, &QSslSocket::encryptedBytesWritten, connection, on(Wake::activity))
          << QObject::connect(s, &QSslSocket::encrypted, connection, on(Wake::activity))
          << QObject::connect(s, &QAbstractSocket::stateChanged, connection, on(Wake::activity))
          << QObject::connect(s, &QAbstractSocket::errorOccurred, connection, on(Wake::activity))
          << QObject::connect(connection, &MailConnection::wake, connection, on(Wake::closed));
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    links << QObject::connect(timer.get(), &QTimer::timeout, connection, on(Wake::timeout));
    timer->start(milliseconds);
}

void MailConnection::Waiter::fire(Wake reason)
{
    if (fired)
        return;
    fired = true;
    result = reason;
    // Unlinks before resuming, because the resumed coroutine may destroy this Waiter along with
    // its frame.
    unlink();
    handle.resume();
}

void MailConnection::Waiter::unlink()
{
    for (const auto &link : std::as_const(links))
        QObject::disconnect(link);
    links.clear();
    if (timer)
        timer->stop();
}

MailConnection::Waiter MailConnection::waitForActivity(int milliseconds)
{
    return Waiter(this, milliseconds);
}

void MailConnection::throwSocketFailure()
{
    // The socket's own error, not only what errorOccurred reported so far: a waiter woken by the
    // state change runs before that signal is emitted.
    QAbstractSocket::SocketError error = lastError;
    QString text = lastErrorText;
    // The socket's current error replaces the recorded one only while errorOccurred has not fired
    // yet.
    if (!failed && socket->error() != QAbstractSocket::UnknownSocketError) {
        error = socket->error();
        text = socket->errorString();
    }
    // A local close, an unknown error or the peer hanging up all count as a closed connection;
    // every other code becomes a NetworkError.
    if (closedLocally || error == QAbstractSocket::UnknownSocketError || error == QAbstractSocket::RemoteHostClosedError)
        throw MailError::closed();
    throw NetworkError(error, text);
}

QCoro::Task<void> MailConnection::waitConnected()
{
    while (true) {
        if (closedLocally)
            throw MailError::closed();
        const auto state = socket->state();
        if (state == QAbstractSocket::ConnectedState)
            co_return;
        if (state == QAbstractSocket::UnconnectedState) {
            // A refused or unreachable host reports its error just after the state change.
            if (!failed && socket->error() == QAbstractSocket::UnknownSocketError)
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            throwSocketFailure();
        }
        const Wake w = co_await waitForActivity(timeoutMilliseconds());
        // Any other wake re-checks at the top of the loop, where a local close throws closed.
        if (w == Wake::timeout)
            throw MailError::timeout();
    }
}

QCoro::Task<void> MailConnection::awaitProgress()
{
    if (closedLocally)
        throw MailError::closed();
    if (socket->state() != QAbstractSocket::ConnectedState)
        throwSocketFailure();
    const Wake w = co_await waitForActivity(timeoutMilliseconds());
    if (w == Wake::timeout)
        throw MailError::timeout();
    if (w == Wake::closed)
        throw MailError::closed();
}

QByteArray MailConnection::takeFront(qsizetype count)
{
    QByteArray out = buffer.mid(bufferStart, count);
    bufferStart += count;
    // Compact only when the consumed part dominates, so cutting lines is not quadratic.
    if (bufferStart == buffer.size()) {
        buffer.clear();
        bufferStart = 0;
    } else if (bufferStart > 65536 && bufferStart * 2 > buffer.size()) {
        buffer.remove(0, bufferStart);
        bufferStart = 0;
    }
    return out;
}

QCoro::Task<void> MailConnection::fill()
{
    if (closedLocally)
        throw MailError::closed();
    if (socket->state() != QAbstractSocket::ConnectedState)
        co_await waitConnected();
    while (true) {
        if (closedLocally)
            throw MailError::closed();
        // Returns after one non-empty read of at most readChunk bytes; callers loop until they
        // have enough.
        if (socket->bytesAvailable() > 0) {
            const QByteArray chunk = socket->read(readChunk);
            if (!chunk.isEmpty()) {
                buffer.append(chunk);
                co_return;
            }
        }
        if (socket->state() != QAbstractSocket::ConnectedState)
            throwSocketFailure();
        const Wake w = co_await waitForActivity(timeoutMilliseconds());
        // If the timer fires just as data arrives, that is not a time-out; the next turn reads the
        // data.
        if (w == Wake::timeout && socket->bytesAvailable() == 0)
            throw MailError::timeout();
    }
}

QCoro::Task<QByteArray> MailConnection::readLine(qsizetype maxBytes)
{
    // Scanning resumes where the previous pass ended, so each byte is searched for a line feed
    // only once.
    qsizetype searchFrom = bufferStart;
    while (true) {
        const qsizetype lf = buffer.indexOf('\n', searchFrom);
        if (lf >= 0) {
            // The length counts a trailing CR but not the LF. For "A1 OK\r\n" it gives 6,
            // takeFront takes 7, and the two chops leave "A1 OK".
            qsizetype length = lf - bufferStart;
            if (length > maxBytes)
                throw MailError::protocolError(u"line too long"_qs);
            QByteArray line = takeFront(length + 1);
            line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
            co_return line;
        }
        // With no line feed yet, an unread part already longer than maxBytes is refused before
        // more is read.
        if (buffer.size() - bufferStart > maxBytes)
            throw MailError::protocolError(u"line too long"_qs);
        searchFrom = buffer.size();
        co_await fill();
    }
}

QCoro::Task<QByteArray> MailConnection::readBytes(qsizetype count)
{
    // A count of zero returns an empty array without reading.
    while (buffer.size() - bufferStart < count)
        co_await fill();
    co_return takeFront(count);
}

QCoro::Task<void> MailConnection::write(QByteArray data)
{
    if (closedLocally)
        throw MailError::closed();
    if (socket->state() != QAbstractSocket::ConnectedState)
        co_await waitConnected();
    // A short write means the socket did not accept the data, and it is reported as the socket's
    // failure.
    if (socket->write(data) != data.size())
        throwSocketFailure();
    socket->flush();
    // The time-out counts the absence of progress, not the whole write: a slow link that keeps
    // taking bytes never times out.
    while (socket->bytesToWrite() > 0 || socket->encryptedBytesToWrite() > 0)
        co_await awaitProgress();
}

QCoro::Task<void> MailConnection::startTLS()
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        co_await waitConnected();
    // Checks both this buffer and the socket's, since either may hold bytes received in the clear.
    if (buffer.size() > bufferStart || socket->bytesAvailable() > 0)
        throw MailError::protocolError(u"the server sent data before TLS started"_qs);
    socket->startClientEncryption();
    // Each wait must see handshake progress within the time-out, or it throws.
    while (!socket->isEncrypted())
        co_await awaitProgress();
    isTLS = true;
}

void MailConnection::close()
{
    // A second call, for example from the open() deleter after an explicit close, does nothing.
    if (closedLocally)
        return;
    closedLocally = true;
    // Silent, so a waiting reader is not resumed from inside the caller's own stack.
    const bool blocked = socket->blockSignals(true);
    socket->abort();
    socket->blockSignals(blocked);
    // Wake a suspended reader from the event loop, never from inside the caller's own stack.
    QMetaObject::invokeMethod(this, &MailConnection::wake, Qt::QueuedConnection);
}
