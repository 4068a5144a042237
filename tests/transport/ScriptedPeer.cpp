/*
 * Plays scripted TCP conversations as a fake server on a localhost port. The row list is split at
 * "--" rows into scripts, and each accepted connection takes the next script as a Session. advance
 * walks a session's rows, sending server lines, matching client lines, pausing or closing, and
 * records every received line in received and every mismatch in failures. done reports whether all
 * scripts were handed out and fully played, and release resumes the sessions stopped at an H row.
 */
#include "ScriptedPeer.h"

#include <QTimer>

#include <utility>

ScriptedPeer::ScriptedPeer(QStringList rows)
{
    // The first script starts without a separator, so rows before any "--" belong to the first
    // connection.
    scripts.append(QStringList());
    for (const QString &row : rows) {
        if (row == u"--"_qs)
            scripts.append(QStringList());
        else
            scripts.last().append(row);
    }
    connect(&server, &QTcpServer::newConnection, this, &ScriptedPeer::accept);
    server.listen(QHostAddress::LocalHost, 0);
}

ScriptedPeer::~ScriptedPeer()
{
    // Sessions are raw pointers owned here and freed only now, which keeps the pointers held by
    // timers and by the held list valid while the peer lives.
    for (Session *s : sessions) {
        if (s->socket)
            s->socket->abort();
        delete s;
    }
}

bool ScriptedPeer::done() const
{
    if (nextScript < scripts.size())
        return false;
    for (const Session *s : sessions) {
        if (s->next < s->rows.size() || !s->pendingExpected.isEmpty())
            return false;
    }
    return true;
}

bool ScriptedPeer::connected()
{
    // A zero timeout checks for a pending connection without blocking.
    server.waitForNewConnection(0);
    return !sessions.isEmpty();
}

void ScriptedPeer::release()
{
    // Taking the list first means a session that reaches another H row while advancing lands in a
    // fresh held list, not the one being walked.
    const QList<Session *> going = std::exchange(held, {});
    for (Session *s : going) {
        s->waiting = false;
        advance(*s);
    }
}

void ScriptedPeer::accept()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        auto *s = new Session;
        s->socket = socket;
        // Connections beyond the scripts get no rows, so any bytes they send are reported as
        // unexpected.
        if (nextScript < scripts.size())
            s->rows = scripts[nextScript++];
        sessions.append(s);
        connect(socket, &QTcpSocket::readyRead, this, [this, s] {
            s->buffer += s->socket->readAll();
            advance(*s);
        });
        // Advancing at once lets a script begin with server lines, such as a greeting, before the
        // client writes anything.
        advance(*s);
    }
}

void ScriptedPeer::advance(Session &s)
{
    // While paused by a W or H row, incoming bytes only accumulate in the buffer.
    if (s.waiting)
        return;
    while (true) {
        if (!s.pendingExpected.isEmpty()) {
            // Expectations are matched only once a full line ending in LF has arrived; a partial
            // line waits for more data.
            const qsizetype lf = s.buffer.indexOf('\n');
            if (lf < 0)
                return;
            QByteArray line = s.buffer.left(lf + 1);
            s.buffer.remove(0, lf + 1);
            const QString got = QString::fromUtf8(line);
            received.append(got.endsWith(u"\r\n"_qs) ? got.chopped(2) : got);
            const QString want = s.pendingExpected.takeFirst();
            // With C~ the line must start with the expectation and end in CRLF; with C: it must be
            // exactly the expectation plus CRLF.
            const bool ok = s.prefixMatch ? got.startsWith(want) && got.endsWith(u"\r\n"_qs)
                                          : got == want + u"\r\n"_qs;
            if (!ok) {
                failures.append(u"expected %1, got %2"_qs.arg(want, got.toHtmlEscaped()));
                // A mismatch ends the session: rows and expectations are dropped so done can still
                // become true, and the socket is aborted.
                s.rows.clear();
                s.next = 0;
                s.pendingExpected.clear();
                s.socket->abort();
                return;
            }
            continue;
        }
        if (s.next >= s.rows.size()) {
            if (!s.buffer.isEmpty()) {
                failures.append(u"unexpected bytes after the script: %1"_qs.arg(QString::fromUtf8(s.buffer)));
                s.buffer.clear();
            }
            return;
        }
        const QString row = s.rows[s.next++];
        if (row.startsWith(u"C: "_qs) || row.startsWith(u"C~ "_qs)) {
            s.prefixMatch = row.startsWith(u"C~"_qs);
            // The literal four characters \r\n separate several expected lines, so "C: a\r\nb"
            // expects the line a and then the line b.
            s.pendingExpected = row.mid(3).split(u"\\r\\n"_qs);
        } else if (row.startsWith(u"S: "_qs)) {
            s.socket->write(row.mid(3).toUtf8() + "\r\n");
            s.socket->flush();
        } else if (row.startsWith(u"R: "_qs)) {
            // R rows send raw bytes with the same escape turned into CRLF and no line ending
            // added.
            s.socket->write(row.mid(3).replace(u"\\r\\n"_qs, u"\r\n"_qs).toUtf8());
            s.socket->flush();
        } else if (row.startsWith(u"W: "_qs)) {
            s.waiting = true;
            // The timer's context is the peer, so it cannot fire after the peer is destroyed.
            QTimer::singleShot(row.mid(3).toInt(), this, [this, session = &s] {
                session->waiting = false;
                advance(*session);
            });
            return;
        } else if (row == u"H"_qs) {
            s.waiting = true;
            held.append(&s);
            return;
        } else if (row == u"X"_qs) {
            s.socket->flush();
            // Clearing the rows after closing makes the session count as finished.
            s.socket->disconnectFromHost();
            s.rows.clear();
            s.next = 0;
            return;
        } else {
            // An unknown row is recorded and skipped, and the loop goes on with the next row.
            failures.append(u"bad script row: "_qs + row);
        }
    }
}
