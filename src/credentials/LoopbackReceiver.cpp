#include "LoopbackReceiver.h"

#include "CredentialsLog.h"
#include "LoopbackRequest.h"
#include "OAuthFlow.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// One read takes at most this much; a request head may grow to `maxHead` before the connection is
// dropped without an answer (a browser's redirect is far smaller).
constexpr qint64 readChunk = 16 * 1024;
constexpr qsizetype maxHead = 64 * 1024;
// Tries at finding a port free on both loopback addresses.
constexpr int portAttempts = 8;

// Each socket carries its unfinished head in this dynamic property between readyRead calls, so the
// receiver keeps no map of sockets; the property is cleared once the head is complete.
const char *const bufferProperty = "wrenfieldHead";

// The ampersand is replaced first so the entities added for the other characters are not escaped a
// second time: "a<b & c" becomes "a&lt;b &amp; c". Titles and bodies can hold text taken from the
// request's query, such as an error description.
QString escaped(QString text)
{
    return text.replace(u'&', u"&amp;"_qs).replace(u'<', u"&lt;"_qs).replace(u'>', u"&gt;"_qs).replace(u'"', u"&quot;"_qs);
}

}

// The Completion is a child of the receiver, so it is deleted together with the receiver that
// finishes it.
LoopbackReceiver::LoopbackReceiver(QString expectedState, QString providerTitle, QObject *parent)
    : QObject(parent)
    , m_expectedState(std::move(expectedState))
    , m_providerTitle(std::move(providerTitle))
    , m_finished(new Completion(this))
{
}

LoopbackReceiver::~LoopbackReceiver() = default;

bool LoopbackReceiver::isListeningOnIPv6() const
{
    return m_ipv6 && m_ipv6->isListening();
}

// Each attempt asks the system for a free IPv4 port (port 0), then tries the same number on ::1.
// If ::1 reports that port in use, both listeners are dropped and another port is tried, up to
// portAttempts times. Any other IPv6 failure keeps the IPv4 listener alone. An IPv4 failure ends
// the search at once and keeps its error text; when every attempt ends in a clash, the text stays
// empty and the generic message is used.
QCoro::Task<quint16> LoopbackReceiver::start()
{
    QString failure;
    for (int attempt = 0; attempt < portAttempts && !m_port; ++attempt) {
        auto *ipv4 = new QTcpServer(this);
        if (!ipv4->listen(QHostAddress::LocalHost, 0)) {
            failure = ipv4->errorString();
            delete ipv4;
            break;
        }
        auto *ipv6 = new QTcpServer(this);
        if (!ipv6->listen(QHostAddress::LocalHostIPv6, ipv4->serverPort())) {
            const QAbstractSocket::SocketError error = ipv6->serverError();
            delete ipv6;
            ipv6 = nullptr;
            // Taken on ::1 only: try another port. No IPv6 on this machine: then "localhost" is 127.0.0.1 alone.
            if (error == QAbstractSocket::AddressInUseError) {
                delete ipv4;
                continue;
            }
            qCInfo(lcCredentials) << "Loopback receiver without ::1:" << error;
        }
        m_ipv4 = ipv4;
        m_ipv6 = ipv6;
        m_port = ipv4->serverPort();
    }
    if (!m_port) {
        const OAuthError error = OAuthError::listener(failure.isEmpty() ? u"no free loopback port"_qs : failure);
        // The outcome is recorded before throwing, so a later wait() throws this same listener
        // error instead of waiting for a time-out.
        finish(error);
        throw error;
    }
    for (QTcpServer *server : {m_ipv4, m_ipv6}) {
        if (!server)
            continue;
        // Signals are connected only once a port is settled, so servers discarded by earlier
        // attempts never reach accept().
        server->setMaxPendingConnections(16);
        connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
    }
    co_return m_port;
}

void LoopbackReceiver::accept(QTcpServer *server)
{
    // The loop drains every connection queued so far, not just one per signal.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // Connections outlive the listener: each one is answered in full after the outcome too.
        socket->setParent(nullptr);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, socket, [socket] { socket->deleteLater(); });
        // The readyRead handler holds only a guarded pointer, so a socket that outlives the
        // receiver is aborted on its next data instead of calling into a deleted object.
        QPointer<LoopbackReceiver> self(this);
        connect(socket, &QTcpSocket::readyRead, socket, [self, socket] {
            if (!self) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            self->receive(socket);
        });
        // Bytes already buffered when the handler is connected are handled here rather than left
        // for a later signal.
        if (socket->bytesAvailable())
            receive(socket);
    }
}

void LoopbackReceiver::receive(QTcpSocket *socket)
{
    // Once a socket has been answered, further bytes are read and dropped so they do not pile up
    // while the response drains.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property(bufferProperty).toByteArray();
    while (socket->bytesAvailable() > 0) {
        buffer += socket->read(readChunk);
        // The whole buffer is searched after every chunk, so a blank line split across reads is
        // found. For example, "GET /?code=a HTTP/1.1\r\nHost: x\r\n" followed by a lone "\r\n"
        // completes on the second chunk.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            // Clearing the buffer and marking the socket answered before respond() keeps later
            // readyRead calls from answering the same connection twice.
            socket->setProperty(bufferProperty, QVariant());
            socket->setProperty("answered", true);
            // Anything after the head (a body, a second request) is ignored.
            respond(socket, buffer.left(end));
            return;
        }
        // The size test comes after the search, so a head that ends inside the chunk that crosses
        // maxHead is still answered. Only a buffer past maxHead with no blank line is dropped.
        if (buffer.size() > maxHead) {
            socket->abort();
            socket->deleteLater();
            return;
        }
    }
    // Keeps what has arrived so far for the next readyRead.
    socket->setProperty(bufferProperty, buffer);
}

void LoopbackReceiver::respond(QTcpSocket *socket, const QByteArray &head)
{
    const LoopbackRequest request = LoopbackRequest::parse(head);
    // Only a GET can finish a sign-in. Anything else gets a 405 with an empty title and body, and
    // the outcome stays open.
    if (!request.isGet) {
        reply(socket, "405 Method Not Allowed", page(QString(), QString()).toUtf8());
        return;
    }
    const QueryItems &items = request.query;

    // Requests such as a browser's own favicon lookup carry neither member; they get a bare 404
    // without touching the outcome.
    if (!items.contains(u"code"_qs) && !items.contains(u"error"_qs)) {
        reply(socket, "404 Not Found", QByteArray());
        return;
    }
    // A missing or different state gets a 400 but no finish(), so a stray request cannot end the
    // sign-in and the real redirect can still arrive. The comparison takes the same time wherever
    // the strings first differ.
    if (!items.contains(u"state"_qs) || !constantTimeEqual(items.value(u"state"_qs), m_expectedState)) {
        reply(socket, "400 Bad Request",
              page(u"This sign-in link has expired"_qs, u"Go back to Wrenfield and start again."_qs).toUtf8());
        return;
    }
    if (items.contains(u"error"_qs)) {
        const QString code = items.value(u"error"_qs);
        // access_denied is the user's own refusal at the provider, so it ends the sign-in as a
        // cancellation rather than a denial with an explanation.
        if (code == u"access_denied"_qs) {
            reply(socket, "200 OK", page(u"Sign-in cancelled"_qs, u"Nothing was connected. You can close this tab."_qs).toUtf8());
            finish(OAuthError::cancelled());
            return;
        }
        const QString description = items.value(u"error_description"_qs);
        // The page shows the description whenever the member is present, even when it is empty,
        // and otherwise the bare code. The error handed to the flow is reworded by
        // OAuthFlow::explain.
        reply(socket, "200 OK", page(u"Sign-in didn't finish"_qs, items.contains(u"error_description"_qs) ? description : code).toUtf8());
        finish(OAuthError::denied(OAuthFlow::explain(code, description, m_providerTitle)));
        return;
    }
    reply(socket, "200 OK", page(u"You're signed in"_qs, u"Go back to Wrenfield. You can close this tab."_qs).toUtf8());
    // All query items go to the waiter, not only the code; signIn() reads "code" itself.
    finish(items);
}

void LoopbackReceiver::reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &html)
{
    // Content-Length is the byte size of the UTF-8 page, and "Connection: close" matches the
    // disconnect that follows, so the browser sends nothing more on this socket.
    QByteArray message = "HTTP/1.1 " + status + "\r\n";
    message += "Content-Type: text/html; charset=utf-8\r\n";
    message += "Content-Length: " + QByteArray::number(html.size()) + "\r\n";
    message += "Cache-Control: no-store\r\n";
    message += "Referrer-Policy: no-referrer\r\n";
    message += "X-Content-Type-Options: nosniff\r\n";
    message += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
    message += "Connection: close\r\n\r\n";
    message += html;
    socket->write(message);
    // Closes once the bytes are out.
    socket->disconnectFromHost();
}

// Only the first call sets m_result and schedules the close; later calls return at once, so a late
// timer or stop cannot overwrite a redirect that already won.
void LoopbackReceiver::finish(const Outcome &outcome)
{
    if (m_result)
        return;
    m_result = outcome;
    // The timer uses the receiver as its context, so it is dropped if the receiver is deleted
    // first. Closing the listeners leaves already accepted connections alone.
    QTimer::singleShot(m_closeDelayMs, this, [this] {
        for (QTcpServer *server : {m_ipv4, m_ipv6}) {
            if (server)
                server->close();
        }
    });
    m_finished->finish();
}

QCoro::Task<LoopbackReceiver::QueryItems> LoopbackReceiver::wait(double timeoutSeconds, std::stop_token stop)
{
    // A stored outcome is returned without setting up a timer or a stop callback.
    if (!m_result) {
        QPointer<LoopbackReceiver> self(this);
        QTimer timer;
        timer.setSingleShot(true);
        // Seconds become milliseconds, clamped to one day. For example, 600 gives 600000, a
        // negative value gives 0, 1e9 gives 86400000, and a non-finite value also gives 0.
        const double ms = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds * 1000.0, 0.0, 24.0 * 3600 * 1000) : 0.0;
        connect(&timer, &QTimer::timeout, this, [this] { finish(OAuthError::timedOut()); });
        timer.start(std::chrono::milliseconds(qint64(ms)));
        // A stop may fire on another thread, so the callback only queues finish() onto the
        // receiver's thread; the guarded pointer skips the call if the receiver is gone by then.
        std::stop_callback onStop(stop, [self] {
            QMetaObject::invokeMethod(
                self.data(), [self] {
                    if (self)
                        self->finish(OAuthError::cancelled());
                },
                Qt::QueuedConnection);
        });
        // The timer and stop callback are locals and end when this resumes. Anything they queued
        // earlier reaches a finish() that returns at once, because m_result is already set.
        co_await qCoro(m_finished, &Completion::done);
    }
    // An error outcome is rethrown on every wait, so each caller sees the same failure.
    if (const auto *error = std::get_if<OAuthError>(&*m_result))
        throw *error;
    // A copy: QCoro's co_return moves from an lvalue, and the outcome stays for later waits.
    co_return QueryItems(std::get<QueryItems>(*m_result));
}

// The page is constant markup with only the title and body escaped into it; both may be empty,
// which gives an empty heading and paragraph.
QString LoopbackReceiver::page(const QString &title, const QString &body)
{
    QString html = u"<!doctype html><html><head><meta charset=\"utf-8\"><title>"_qs;
    html += escaped(u"Wrenfield"_qs);
    html += u"</title>\n<style>"_qs;
    html += u"body{margin:0;height:100vh;display:flex;align-items:center;justify-content:center;background:#F6F6F7;"
            "font:15px -apple-system,BlinkMacSystemFont,sans-serif;color:#1D1D1F}\n"_qs;
    html += u".c{text-align:center;padding:40px 48px;background:#fff;border-radius:20px;box-shadow:0 10px 40px rgba(0,0,0,.08)}\n"_qs;
    html += u".m{width:64px;height:64px;border-radius:15px;margin:0 auto 18px;background:linear-gradient(#4A8BFF,#1C55DB);"
            "display:flex;align-items:center;justify-content:center}\n"_qs;
    html += u".m svg{width:40px}h1{font-size:22px;margin:0 0 8px;letter-spacing:-.3px}p{margin:0;color:#6E6E73}"_qs;
    html += u"</style></head>\n<body><div class=\"c\"><div class=\"m\">"_qs;
    html += u"<svg viewBox=\"0 0 40 30\"><path fill=\"#fff\" d=\"M4 2h32a3 3 0 0 1 2 5L22 21a3 3 0 0 1-4 0L2 7a3 3 0 0 1 2-5z\"/></svg>"_qs;
    html += u"</div>\n<h1>"_qs;
    html += escaped(title);
    html += u"</h1><p>"_qs;
    html += escaped(body);
    html += u"</p></div></body></html>"_qs;
    return html;
}

// The strings are compared as UTF-8 bytes. Different lengths return at once; otherwise every byte
// pair is XORed into one accumulator, so the loop covers the full length wherever the first
// mismatch is.
bool LoopbackReceiver::constantTimeEqual(const QString &a, const QString &b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}
