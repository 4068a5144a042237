/*
 * Serves IMAP one line at a time on loopback. `serve` sends the greeting and gives each connection
 * a Session, which is deleted when its socket is destroyed. `receive` splits the buffered bytes at
 * CRLF, and `answer` builds one canned reply per line and queues it. `holdFirst` then releases the
 * queue one reply per `delay` through the `hold` hook. A Session holds the partial line, the
 * selected folder, the replies still waiting and a pending XOAUTH2 tag.
 */
#include "MockIMAPServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <cmath>

MockIMAPServer::MockIMAPServer(double delay_, std::optional<QString> expectedLogin_, bool oauth,
                               std::optional<QString> oauthChallenge_)
    : delay(delay_), expectedLogin(std::move(expectedLogin_)),
      authCapabilities(oauth ? u" SASL-IR AUTH=XOAUTH2"_qs : QString()), oauthChallenge(std::move(oauthChallenge_)),
      hold([this](std::chrono::milliseconds wait, std::function<void()> write) {
          // Default hook: a precise single-shot timer with the server as its context, so it does
          // not fire once the server is destroyed.
          QTimer::singleShot(wait, Qt::PreciseTimer, this, std::move(write));
      })
{
}

MockIMAPServer::~MockIMAPServer() = default;

quint16 MockIMAPServer::start()
{
    port = LoopbackListener::start();
    return port;
}

void MockIMAPServer::serve(QTcpSocket *socket)
{
    // Parented to the server so sockets go with it; a socket that disconnects deletes itself
    // later.
    socket->setParent(this);
    auto *session = new Session;
    connect(socket, &QObject::destroyed, [session] { delete session; });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, session] { receive(socket, session); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The greeting is written at once; it is neither held back nor counted.
    send(socket, u"* OK [CAPABILITY IMAP4rev1 LITERAL+"_qs + authCapabilities + u"] Mock ready\r\n"_qs);
}

void MockIMAPServer::receive(QTcpSocket *socket, Session *session)
{
    session->buffer += socket->readAll();
    while (true) {
        const qsizetype end = session->buffer.indexOf("\r\n");
        if (end < 0)
            break;
        const QString line = QString::fromUtf8(session->buffer.left(end));
        // Removes the line and its CRLF; a partial line stays in the buffer for the next read.
        session->buffer.remove(0, end + 2);
        answer(socket, session, line);
    }
}

void MockIMAPServer::send(QTcpSocket *socket, const QString &reply)
{
    socket->write(reply.toUtf8());
}

void MockIMAPServer::answer(QTcpSocket *socket, Session *session, const QString &line)
{
    if (session->authTag) {
        // The line after the challenge is the client's response, and the tag is cleared first. It
        // passes only if expectedLogin is "AUTHENTICATE XOAUTH2 " plus this line, and with no
        // expectedLogin it fails. This reply is written at once, not queued.
        const QString tag = *std::exchange(session->authTag, std::nullopt);
        const bool ok = expectedLogin && *expectedLogin == u"AUTHENTICATE XOAUTH2 "_qs + line;
        send(socket, tag + (ok ? u" OK logged in\r\n"_qs : u" NO Invalid credentials\r\n"_qs));
        return;
    }

    // tag, command and the rest (which keeps its inner blanks)
    QStringList parts;
    qsizetype i = 0;
    // Splits off two words and skips blanks before each: "a1 login user  pw" gives "a1" and
    // "login", and `rest` becomes "user  pw".
    while (parts.size() < 2) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        if (i >= line.size())
            break;
        qsizetype j = i;
        while (j < line.size() && line[j] != u' ')
            ++j;
        parts.append(line.mid(i, j - i));
        i = j;
    }
    // A line with fewer than two words gets no reply.
    if (parts.size() < 2)
        return;
    while (i < line.size() && line[i] == u' ')
        ++i;
    const QString tag = parts[0];
    const QString command = parts[1].toUpper();
    const QString rest = line.mid(i);

    QString reply;
    if (command == u"CAPABILITY"_qs) {
        reply = u"* CAPABILITY IMAP4rev1 LITERAL+"_qs + authCapabilities + u"\r\n"_qs + tag + u" OK done\r\n"_qs;
    } else if (command == u"AUTHENTICATE"_qs && oauthChallenge && rest == u"XOAUTH2"_qs) {
        reply = *oauthChallenge + u"\r\n"_qs;
        session->authTag = tag;
    } else if (command == u"AUTHENTICATE"_qs && oauthChallenge) {
        reply = tag + u" NO Send the token after the challenge\r\n"_qs;
    } else if (command == u"LOGIN"_qs || command == u"AUTHENTICATE"_qs) {
        // With no expectedLogin every login passes. Otherwise the upper-cased command, one blank
        // and `rest` must match it exactly.
        const bool ok = !expectedLogin || *expectedLogin == command + u' ' + rest;
        reply = tag + (ok ? u" OK logged in\r\n"_qs : u" NO Invalid credentials\r\n"_qs);
    } else if (command == u"LIST"_qs) {
        reply = u"* LIST (\\HasNoChildren) \"/\" \"INBOX\"\r\n"_qs + tag + u" OK done\r\n"_qs;
    } else if (command == u"SELECT"_qs && rest.contains(u"Missing"_qs)) {
        reply = tag + u" NO [NONEXISTENT] no such folder\r\n"_qs;
    } else if (command == u"SELECT"_qs || command == u"EXAMINE"_qs) {
        // Trims quotes and blanks from both ends: ` "Sent" ` becomes Sent.
        qsizetype from = 0, to = rest.size();
        while (from < to && (rest[from] == u'"' || rest[from] == u' '))
            ++from;
        while (to > from && (rest[to - 1] == u'"' || rest[to - 1] == u' '))
            --to;
        session->selected = rest.mid(from, to - from);
        reply = u"* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 4] ok\r\n"_qs + tag
            + u" OK [READ-WRITE] selected\r\n"_qs;
    } else if (command == u"UID"_qs) {
        const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
        // The second word is taken as the UID: "FETCH 42 BODY[]" gives 42, or "0" when it is
        // absent.
        const QString uid = words.size() >= 2 ? words[1] : u"0"_qs;
        const QString message = u"Subject: test\r\nX-Folder: "_qs + session->selected + u"\r\nX-UID: "_qs + uid
            + u"\r\n\r\nHello from "_qs + session->selected + u"\r\n"_qs;
        // The literal's size is the message's UTF-8 byte count, not its character count.
        reply = u"* 1 FETCH (UID "_qs + uid + u" BODY[] {"_qs + QString::number(message.toUtf8().size())
            + u"}\r\n"_qs + message + u")\r\n"_qs + tag + u" OK fetched\r\n"_qs;
    } else if (command == u"NOOP"_qs) {
        reply = tag + u" OK noop "_qs + tag + u"\r\n"_qs;
    } else if (command == u"LOGOUT"_qs) {
        reply = u"* BYE bye\r\n"_qs + tag + u" OK bye\r\n"_qs;
    } else {
        reply = tag + u" BAD unknown\r\n"_qs;
    }

    // A reply still waiting means the client sent this command before the earlier one was
    // answered.
    if (!session->waiting.isEmpty())
        ++m_pipelined;
    session->waiting.append(reply);
    // Only the first queued reply starts a hold; the ones after it are chained from holdFirst.
    if (session->waiting.size() == 1)
        holdFirst(socket, session);
}

void MockIMAPServer::holdFirst(QTcpSocket *socket, Session *session)
{
    QPointer<QTcpSocket> target(socket);
    // Replies on one connection leave in order, each `delay` after the one before. The session lives
    // as long as its socket.
    hold(std::chrono::milliseconds(std::lround(delay * 1000)), [this, target, session] {
        // Once the socket is gone, the chain stops and the remaining replies are dropped.
        if (!target)
            return;
        target->write(session->waiting.takeFirst().toUtf8());
        if (!session->waiting.isEmpty())
            holdFirst(target, session);
    });
}
