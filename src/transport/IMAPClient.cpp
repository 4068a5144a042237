/*
 * Runs IMAP commands over one MailConnection. run() takes commandLock, so only one exchange is on
 * the wire at a time, then calls exchange(). exchange() writes the tag and parts, waits for "+"
 * before synchronising literals, answers continuation requests and gathers untagged responses. It
 * returns on a tagged OK and throws otherwise. operationLock, taken through
 * beginOperation/endOperation or holdOperation, keeps multi-command operations apart. Failed
 * reads, and writes that count as dropped, close the connection and forget it if it is the current
 * one; the shared `alive` flag lets suspended frames end with cancelled after the client is gone.
 */
#include "IMAPClient.h"

#include "MailError.h"
#include "NetworkError.h"
#include "Timestamp.h"
#include "IMAPResponseAssembler.h"
#include "TransportLog.h"
#include "EventLoopYield.h"

#include <QElapsedTimer>
#include <QTimer>

// lastUsed starts at construction and is refreshed whenever a tagged reply arrives.
IMAPClient::IMAPClient(ServerConfig config_, QString username_, QString secret_,
                       std::optional<OAuthProvider> oauthProvider_)
    : config(std::move(config_)), username(std::move(username_)), secret(std::move(secret_)),
      provider(oauthProvider_), lastUsed(Timestamp::now())
{
}

// Adopts a session that is already signed in: its connection, its capabilities and whether UTF-8
// was enabled.
IMAPClient::IMAPClient(ServerConfig config_, QString username_, QString secret_,
                       std::optional<OAuthProvider> oauthProvider_, Session signedIn)
    : IMAPClient(std::move(config_), std::move(username_), std::move(secret_), oauthProvider_)
{
    conn = std::move(signedIn.connection);
    capabilities_ = std::move(signedIn.capabilities);
    utf8Enabled_ = signedIn.utf8Enabled;
}

// QCoro does not destroy a suspended coroutine with its task, so frames of this client's commands
// outlive it. Each one copies `alive` before it first suspends and checks it after every await
// that can resume from outside (I/O, timers, locks, the shared sign-in); catch handlers rethrow
// first when it is false. Closing the connection wakes every reader, which then ends with
// MailError::cancelled without touching the client.
IMAPClient::~IMAPClient()
{
    *alive = false;
    // A pending connect is finished with cancelled, and a sign-in connection is closed so its
    // readers wake.
    if (connecting)
        connecting->finish(std::make_exception_ptr(MailError::cancelled()));
    if (signingIn)
        signingIn->close();
    if (conn)
        conn->close();
}

// Called after each resumption: false means the client is destroyed and the frame must not touch
// its members.
void IMAPClient::ensureAlive(const std::shared_ptr<bool> &alive)
{
    if (!*alive)
        throw MailError::cancelled();
}

QCoro::Task<void> IMAPClient::beginOperation()
{
    // `alive` is copied before the await because the member may not exist once the lock is
    // granted.
    const auto life = alive;
    auto hold = co_await operationLock.acquire();
    ensureAlive(life);
    // The hold is kept in operationHeld until endOperation; if ensureAlive throws first, the local
    // hold is destroyed and releases the lock.
    operationHeld = std::move(hold);
}

void IMAPClient::endOperation()
{
    operationHeld.release();
}

// Like beginOperation, but the caller owns the hold, so the lock is released when the hold leaves
// scope.
QCoro::Task<AsyncLock::Hold> IMAPClient::holdOperation()
{
    const auto life = alive;
    auto hold = co_await operationLock.acquire();
    ensureAlive(life);
    co_return std::move(hold);
}

QString IMAPClient::nextTag()
{
    ++tagCounter;
    // Example: counter 7 gives "P0007"; the width is a minimum, so 12345 gives "P12345".
    return u"P%1"_qs.arg(tagCounter, 4, 10, QLatin1Char('0'));
}

void IMAPClient::drop()
{
    if (conn)
        conn->close();
    // The selected mailbox is forgotten together with the connection it belonged to.
    conn.reset();
    selected_.reset();
}

void IMAPClient::noteUntagged(const IMAPResponse &r, const std::shared_ptr<MailConnection> &c)
{
    const QString kind = r.kind();
    // BYE closes this connection and throws sessionEnded, falling back to a default text when the
    // server gave none.
    if (kind == u"BYE"_qs) {
        dropConnection(c);
        const QString text = r.statusText();
        throw MailError::sessionEnded(text.isEmpty() ? u"The server ended the session."_qs : text);
    }
    // EXISTS carries the message count of the selected mailbox as its first token.
    if (kind == u"EXISTS"_qs) {
        if (const auto n = r.tokens.first().toInt())
            selectedExists_ = *n;
    }
}

void IMAPClient::dropConnection(const std::shared_ptr<MailConnection> &c)
{
    c->close();
    // Only the current connection is cleared, so a failure on an older connection never resets a
    // newer one.
    if (conn == c) {
        conn.reset();
        selected_.reset();
    }
}

bool IMAPClient::needsLiteral(const QString &value) const
{
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        // CR, LF and NUL cannot appear in a quoted string. Anything above 0x7e, DEL included,
        // needs a literal unless UTF-8 is enabled.
        if (c == u'\r' || c == u'\n' || c == 0)
            return true;
        if (c > 0x7e && !utf8Enabled_)
            return true;
    }
    return false;
}

QList<CommandPart> IMAPClient::mailboxArgument(const QString &name) const
{
    if (needsLiteral(name))
        return {CommandPart::literal(name.toUtf8())};
    return {CommandPart::text(quoted(name))};
}

QCoro::Task<IMAPResponse> IMAPClient::readResponse(std::shared_ptr<MailConnection> c)
{
    IMAPResponseAssembler assembler;
    QByteArray line = co_await c->readLine();
    // addLine returns a literal's length when the line announces one; those bytes are read, then
    // the next line, until a line completes the response.
    for (auto length = assembler.addLine(std::move(line)); length; length = assembler.addLine(std::move(line))) {
        QByteArray literal = co_await c->readBytes(qsizetype(*length));
        assembler.addLiteral(std::move(literal));
        line = co_await c->readLine();
    }
    IMAPResponse response = assembler.take();
    // A malformed response is logged and still returned, not thrown.
    if (response.malformed)
        qCWarning(lcTransport) << "IMAP response" << response.tag << response.kind()
                               << "read past a malformed part; it may be incomplete";
    co_return response;
}

QCoro::Task<void> IMAPClient::writeOrDrop(std::shared_ptr<MailConnection> c, QByteArray bytes)
{
    const auto life = alive;
    try {
        co_await c->write(std::move(bytes));
    } catch (const std::exception &e) {
        ensureAlive(life);
        if (isDropped(e))
            dropConnection(c);
        throw;
    }
    ensureAlive(life);
}

QCoro::Task<IMAPResponse> IMAPClient::readOrDrop(std::shared_ptr<MailConnection> c)
{
    const auto life = alive;
    std::optional<IMAPResponse> response;
    try {
        response = co_await readResponse(c);
    } catch (...) {
        ensureAlive(life);
        dropConnection(c);
        throw;
    }
    ensureAlive(life);
    co_return std::move(*response);
}

QCoro::Task<IMAPClient::RunResult> IMAPClient::run(QString command)
{
    QList<CommandPart> parts{CommandPart::text(std::move(command))};
    co_return co_await run(std::move(parts));
}

QByteArray IMAPClient::wireText(const QString &text)
{
    // A line break or NUL would split the command on the wire, so it is refused before anything is
    // sent.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\r' || u == u'\n' || u == 0)
            throw MailError::protocolError(u"a command may not hold a line break or NUL"_qs);
    }
    return text.toUtf8();
}

QCoro::Task<QList<IMAPResponse>> IMAPClient::noop()
{
    auto result = co_await run(u"NOOP"_qs);
    co_return result.untagged;
}

// continuation is the answer to a "+" request; onUntagged, when given, receives untagged responses
// instead of collecting them in the result.
QCoro::Task<IMAPClient::RunResult> IMAPClient::run(QList<CommandPart> parts, std::optional<QString> continuation,
                                                   std::function<void(const IMAPResponse &)> onUntagged)
{
    const auto life = alive;
    auto hold = co_await commandLock.acquire();
    ensureAlive(life);
    // The connection is checked after the lock is granted, because the previous command may have
    // dropped it.
    if (!conn)
        throw MailError::closed();
    co_return co_await exchange(conn, std::move(parts), std::move(continuation), std::move(onUntagged));
}

QCoro::Task<IMAPClient::RunResult> IMAPClient::exchange(std::shared_ptr<MailConnection> c, QList<CommandPart> parts,
                                                        std::optional<QString> continuation,
                                                        std::function<void(const IMAPResponse &)> onUntagged)
{
    const auto life = alive;
    // Every line is checked before the first byte goes out, so a refused part never leaves half a
    // command on the wire.
    QList<QByteArray> texts(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].kind == CommandPart::Kind::text)
            texts[i] = wireText(parts[i].textValue);
    }
    const QByteArray answer = continuation ? wireText(*continuation) : QByteArray();
    const QString tag = nextTag();
    // LOGOUT is recognised case-insensitively by prefix, so its closing BYE is not treated as a
    // lost session.
    const bool isLogout = !parts.isEmpty() && parts.first().kind == CommandPart::Kind::text
        && parts.first().textValue.toUpper().startsWith(u"LOGOUT"_qs);
    RunResult result;

    // Untagged data is handled alike wherever it arrives, also while a literal waits for its "+".
    auto handleUntagged = [&](IMAPResponse &&r) {
        // The BYE that answers LOGOUT is expected.
        if (!isLogout || r.kind() != u"BYE"_qs)
            noteUntagged(r, c);
        if (onUntagged)
            onUntagged(r);
        else
            result.untagged.append(std::move(r));
    };
    QElapsedTimer slice;
    slice.start();
    bool textWritten = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const CommandPart &part = parts[i];
        const bool last = i == parts.size() - 1;
        QByteArray out;
        // Only the first part carries the tag. Example: text "APPEND INBOX " then a 5-byte literal
        // writes "P0003 APPEND INBOX ", then "{5}\r\n", waits for "+", then sends the bytes and
        // "\r\n".
        if (!textWritten)
            out = tag.toUtf8() + ' ';
        textWritten = true;
        if (part.kind == CommandPart::Kind::text) {
            out += texts[i];
            if (last)
                out += "\r\n";
            co_await writeOrDrop(c, std::move(out));
            continue;
        }
        // With LITERAL+ the size goes out as "{5+}" and the bytes follow without waiting for "+".
        const bool nonSynchronising = capabilities_.contains(u"LITERAL+"_qs);
        out += '{' + QByteArray::number(part.bytes.size()) + (nonSynchronising ? "+}\r\n" : "}\r\n");
        co_await writeOrDrop(c, std::move(out));
        if (!nonSynchronising) {
            // Never send literal bytes the server is not waiting for: untagged data may come first,
            // the command's own tagged answer refuses it, anything else is a broken server.
            while (true) {
                IMAPResponse r = co_await readOrDrop(c);
                if (r.tag == u"+"_qs)
                    break;
                // A tagged reply before the "+" means the server refused the literal, and its text
                // becomes the error.
                if (r.tag == tag) {
                    lastUsed = Timestamp::now();
                    throw MailError::server(r.statusText());
                }
                if (r.tag != u"*"_qs) {
                    dropConnection(c);
                    throw MailError::protocolError(u"unexpected tag %1 while a literal waited"_qs.arg(r.tag));
                }
                handleUntagged(std::move(r));
                // A burst of untagged data yields to the event loop once a slice is used up, then
                // checks the client is still alive.
                if (slice.elapsed() > parseSliceMilliseconds) {
                    co_await EventLoopYield();
                    ensureAlive(life);
                    slice.restart();
                }
            }
        }
        QByteArray bytes = part.bytes;
        // CRLF follows only the last part, so text after a literal continues the same command
        // line.
        if (last)
            bytes += "\r\n";
        co_await writeOrDrop(c, std::move(bytes));
    }

    bool continuationSent = false;
    slice.restart();
    while (true) {
        IMAPResponse r = co_await readOrDrop(c);
        if (r.tag == u"+"_qs) {
            // Leading '+' and spaces are stripped, so "+ abc" leaves "abc" in lastChallenge_.
            QString challenge = r.line;
            qsizetype skip = 0;
            while (skip < challenge.size() && (challenge[skip] == u'+' || challenge[skip] == u' '))
                ++skip;
            lastChallenge_ = challenge.mid(skip);
            // A second challenge gets an empty answer, which cancels the exchange (RFC 3501 6.2.2).
            QByteArray line = continuationSent ? QByteArray() : answer;
            line += "\r\n";
            co_await writeOrDrop(c, std::move(line));
            continuationSent = true;
        } else if (r.tag == tag) {
            lastUsed = Timestamp::now();
            // The first token is the status: OK completes the command, and NO, BAD or a missing
            // status throws a server error.
            const auto status = r.tokens.isEmpty() ? std::nullopt : r.tokens.first().text();
            if (status && status->toUpper() == u"OK"_qs) {
                // Capabilities the OK reply may carry are absorbed before the result is returned.
                absorbCapabilities(r);
                result.tagged = std::move(r);
                co_return result;
            }
            throw MailError::server(r.statusText());
        } else {
            handleUntagged(std::move(r));
        }
        // The same time slice keeps a long stream of responses from holding the event loop until
        // the command ends.
        if (slice.elapsed() > parseSliceMilliseconds) {
            co_await EventLoopYield();
            ensureAlive(life);
            slice.restart();
        }
    }
}


bool IMAPClient::isDropped(const std::exception &error)
{
    // A server error counts as dropped when it ended the session or its text mentions a session
    // end, bye, timeout or overlong input. Closed and timeout errors always count, and so does any
    // NetworkError.
    if (const auto *mail = dynamic_cast<const MailError *>(&error)) {
        switch (mail->kind) {
        case MailError::Kind::server: {
            if (mail->endedSession)
                return true;
            const QString t = mail->text.toLower();
            return t.contains(u"ended the session"_qs) || t.contains(u"bye"_qs) || t.contains(u"timeout"_qs)
                || t.contains(u"too long"_qs);
        }
        case MailError::Kind::closed:
        case MailError::Kind::timeout:
            return true;
        default:
            return false;
        }
    }
    return dynamic_cast<const NetworkError *>(&error) != nullptr;
}

bool IMAPClient::isUnreachable(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailError &e) {
        // Unreachable also covers a failure to connect at all; exceptions not derived from
        // std::exception count as neither.
        return e.kind == MailError::Kind::connect || isDropped(e);
    } catch (const std::exception &e) {
        return isDropped(e);
    } catch (...) {
        return false;
    }
}

bool IMAPClient::isDropped(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Exceptions not derived from std::exception are never treated as a dropped connection.
        return isDropped(e);
    } catch (...) {
        return false;
    }
}
