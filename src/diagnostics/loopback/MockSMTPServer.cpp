/*
 * Serves SMTP lines on loopback. `serve` sends a 220 greeting and gives each connection a Session,
 * which is freed with its socket. `receive` splits the buffered input at CRLF, appends every line
 * to the shared transcript and answers each line at once. Between DATA and a lone dot, lines are
 * only recorded.
 */
#include "MockSMTPServer.h"

#include <QTcpSocket>

namespace {
const QString hostName = u"localhost"_qs;
}

MockSMTPServer::MockSMTPServer(std::optional<QString> reject_, QString authMethods_,
                               std::optional<QString> expectedAuth_)
    : reject(std::move(reject_)), authMethods(std::move(authMethods_)), expectedAuth(std::move(expectedAuth_))
{
}

MockSMTPServer::~MockSMTPServer() = default;

void MockSMTPServer::serve(QTcpSocket *socket)
{
    socket->setParent(this);
    auto *session = new Session;
    connect(socket, &QObject::destroyed, [session] { delete session; });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, session] { receive(socket, session); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write((u"220 "_qs + hostName + u" ready\r\n"_qs).toUtf8());
}

void MockSMTPServer::receive(QTcpSocket *socket, Session *session)
{
    session->buffer += socket->readAll();
    auto send = [socket](const QString &reply) { socket->write((reply + u"\r\n"_qs).toUtf8()); };
    while (true) {
        const qsizetype end = session->buffer.indexOf("\r\n");
        if (end < 0)
            break;
        const QString line = QString::fromUtf8(session->buffer.left(end));
        session->buffer.remove(0, end + 2);
        // Recorded before dispatch, so message lines and the closing dot are in the transcript
        // too.
        transcript.append(line);
        if (session->readingData) {
            // Only a line that is exactly "." ends the data; ".." does not.
            if (line == u"."_qs) {
                session->readingData = false;
                send(u"250 queued"_qs);
            }
            continue;
        }
        const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
        const QString verb = pieces.isEmpty() ? QString() : pieces.first().toUpper();
        if (verb == u"EHLO"_qs) {
            // Two-line EHLO reply whose last line advertises authMethods as given.
            socket->write((u"250-"_qs + hostName + u"\r\n250 AUTH "_qs + authMethods + u"\r\n"_qs).toUtf8());
        } else if (verb == u"AUTH"_qs) {
            // With no expectedAuth every AUTH passes; otherwise the whole line must match.
            send(!expectedAuth || *expectedAuth == line ? u"235 signed in"_qs : u"535 Invalid credentials"_qs);
        } else if (verb == u"MAIL"_qs) {
            send(u"250 sender accepted"_qs);
        } else if (verb == u"RCPT"_qs) {
            send(reject && line.contains(u'<' + *reject + u'>') ? u"550 unavailable"_qs : u"250 recipient accepted"_qs);
        } else if (verb == u"DATA"_qs) {
            session->readingData = true;
            send(u"354 end with a dot"_qs);
        } else if (verb == u"QUIT"_qs) {
            send(u"221 goodbye"_qs);
        } else {
            send(u"500 unexpected command"_qs);
        }
    }
}
