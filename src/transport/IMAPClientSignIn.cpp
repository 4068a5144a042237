/*
 * Signs the client in to an IMAP server and ends the session. connect shares one attempt among
 * concurrent callers. openConnection opens the socket, sets up TLS, reads the greeting,
 * authenticates, offers ID and UTF-8, and only then publishes the connection in conn.
 * capabilities_ is filled from the greeting's code or a CAPABILITY command and refreshed after TLS
 * and after sign-in, because later steps choose commands by it. explainAuth and explainToken turn
 * refusals into messages for the user. ensureConnected probes an idle connection before reuse, and
 * disconnect logs out, or closes at once when a command holds the wire.
 */
#include "IMAPClient.h"

#include "MailError.h"
#include "MicrosoftIMAPAccessError.h"
#include "Timestamp.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The client's identity for ID (RFC 2971).
const QString idCommand = u"ID (\"name\" \"Wrenfield\" \"version\" \"1.0\" \"vendor\" \"Wrenfield\")"_qs;

// Wraps plain command text as the single part exchange expects.
QList<CommandPart> textCommand(const QString &text)
{
    return {CommandPart::text(text)};
}

// True only when every character is in 0x20..0x7e, an empty string included. Control characters
// such as CR or LF make LOGIN send the value as a literal.
bool printableASCII(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

// Other callers reach the connection only once sign-in has finished: until then it is this
// attempt's alone, so no command of theirs can go out before LOGIN or, with STARTTLS, in the clear.
// Callers that arrive meanwhile await the same attempt.
QCoro::Task<void> IMAPClient::connect()
{
    const auto life = alive;
    // A second caller waits on the running attempt and receives its outcome instead of opening
    // another connection.
    if (connecting) {
        auto attempt = connecting;
        co_await wait(attempt);
        ensureAlive(life);
        co_return;
    }
    auto attempt = std::make_shared<SharedAttempt>();
    connecting = attempt;
    // The error is held rather than thrown, so the shared attempt can be finished before
    // rethrowing.
    std::exception_ptr error;
    try {
        co_await openConnection();
    } catch (...) {
        error = std::current_exception();
    }
    // If the client was ended during sign-in, waiters and this caller both get cancelled, whatever
    // openConnection returned.
    if (!*life) {
        attempt->finish(std::make_exception_ptr(MailError::cancelled()));
        throw MailError::cancelled();
    }
    if (error) {
        // On failure the unpublished connection is forgotten and drop() clears any connection
        // state.
        signingIn.reset();
        drop();
    }
    // Reset only if no newer attempt has taken the slot.
    if (connecting == attempt)
        connecting.reset();
    // Wakes every waiter with the same error, or with success when error is empty.
    attempt->finish(error);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> IMAPClient::openConnection()
{
    const auto life = alive;
    // Earlier state is dropped because capabilities and UTF-8 mode belong to one session.
    drop();
    capabilities_.clear();
    utf8Enabled_ = false;
    auto c = MailConnection::open(config.host, quint16(config.port));
    // signingIn lets disconnect close this connection before it is published.
    signingIn = c;
    // Closed with the attempt when sign-in fails; once published, the client owns it.
    struct CloseUnlessPublished {
        std::shared_ptr<MailConnection> c;
        bool published = false;
        ~CloseUnlessPublished()
        {
            if (!published)
                c->close();
        }
    } pending{c};
    // Implicit TLS starts before the greeting; STARTTLS below starts after it.
    if (config.security == Security::tls) {
        co_await c->startTLS();
        ensureAlive(life);
    }

    const IMAPResponse greeting = co_await readOrDrop(c);
    if (greeting.kind() == u"BYE"_qs)
        throw MailError::connect(greeting.statusText());
    // A greeting carrying a [CAPABILITY ...] code saves a CAPABILITY round trip.
    absorbCapabilities(greeting);

    if (config.security == Security::starttls) {
        if (capabilities_.isEmpty())
            co_await refreshCapabilities(c);
        co_await exchange(c, textCommand(u"STARTTLS"_qs));
        co_await c->startTLS();
        ensureAlive(life);
        // The list heard in the clear is discarded and fetched again over the encrypted channel.
        capabilities_.clear();
        co_await refreshCapabilities(c);
    } else if (capabilities_.isEmpty() || provider == OAuthProvider::microsoft) {
        co_await refreshCapabilities(c);
    }

    // A PREAUTH greeting means the session is already authenticated, so the sign-in step is
    // skipped.
    if (greeting.kind() != u"PREAUTH"_qs)
        co_await authenticate(c);
    // The list can change after sign-in, and the ID and ENABLE checks below read the refreshed
    // one.
    co_await refreshCapabilities(c);

    if (capabilities_.contains(u"ID"_qs)) {
        try {
            co_await exchange(c, textCommand(idCommand));
        } catch (...) {
            // ID is optional: a refusal is ignored as long as the connection is still open.
            ensureAlive(life);
            if (c->isClosed())
                throw;
        }
    }
    if (capabilities_.contains(u"ENABLE"_qs) && capabilities_.contains(u"UTF8=ACCEPT"_qs)) {
        try {
            const auto result = co_await exchange(c, textCommand(u"ENABLE UTF8=ACCEPT"_qs));
            for (const auto &r : result.untagged) {
                if (r.kind() != u"ENABLED"_qs)
                    continue;
                // Token 0 is the word ENABLED. UTF-8 mode is switched on only when the server
                // confirms UTF8=ACCEPT.
                for (qsizetype i = 1; i < r.tokens.size(); ++i) {
                    if (r.tokens[i].text().value_or(QString()).toUpper() == u"UTF8=ACCEPT"_qs)
                        utf8Enabled_ = true;
                }
            }
        } catch (...) {
            ensureAlive(life);
            if (c->isClosed())
                throw;
        }
    }
    // Marked published before conn is set, so the guard leaves the connection open. A new session
    // has nothing selected.
    pending.published = true;
    signingIn.reset();
    conn = c;
    selected_.reset();
}

// Each CAPABILITY line replaces the whole set, skipping token 0 (the word itself). Words are
// upper-cased so lookups such as "AUTH=PLAIN" match. Without such a line, the set stays unchanged.
QCoro::Task<void> IMAPClient::refreshCapabilities(std::shared_ptr<MailConnection> c)
{
    const auto result = co_await exchange(c, textCommand(u"CAPABILITY"_qs));
    for (const auto &r : result.untagged) {
        if (r.kind() != u"CAPABILITY"_qs)
            continue;
        QSet<QString> words;
        for (qsizetype i = 1; i < r.tokens.size(); ++i) {
            if (const auto t = r.tokens[i].text())
                words.insert(t->toUpper());
        }
        capabilities_ = words;
    }
}

// Only a response code named CAPABILITY counts; any other code leaves the set as it was.
void IMAPClient::absorbCapabilities(const IMAPResponse &response)
{
    const auto code = response.code();
    if (!code || code->first != u"CAPABILITY"_qs)
        return;
    QSet<QString> words;
    for (const QString &w : code->second.split(u' ', Qt::SkipEmptyParts))
        words.insert(w.toUpper());
    capabilities_ = words;
}

QByteArray IMAPClient::xoauth2(const QString &user, const QString &token)
{
    // SASL XOAUTH2 initial response: "user=" name, a 0x01 byte, "auth=Bearer " token, two 0x01
    // bytes, all base64-encoded.
    const QByteArray raw = "user=" + user.toUtf8() + "\x01" + "auth=Bearer " + token.toUtf8() + "\x01\x01";
    return raw.toBase64();
}

QCoro::Task<void> IMAPClient::authenticate(std::shared_ptr<MailConnection> c)
{
    // Without an OAuth provider, the secret is a password for PLAIN or LOGIN.
    if (!provider) {
        try {
            if (capabilities_.contains(u"AUTH=PLAIN"_qs)) {
                // PLAIN message: an empty authorization identity, NUL, user name, NUL, secret.
                const QByteArray plain = QByteArray(1, '\0') + username.toUtf8() + '\0' + secret.toUtf8();
                const QString b64 = QString::fromLatin1(plain.toBase64());
                // SASL-IR allows the response on the command line. Otherwise exchange sends it as
                // the answer to the server's continuation.
                if (capabilities_.contains(u"SASL-IR"_qs))
                    co_await exchange(c, textCommand(u"AUTHENTICATE PLAIN "_qs + b64));
                else
                    co_await exchange(c, textCommand(u"AUTHENTICATE PLAIN"_qs), b64);
            } else {
                // The user name is ours to check too: a line break in it would end the command.
                QList<CommandPart> parts{CommandPart::text(u"LOGIN "_qs)};
                // Printable values are quoted into the current text part; others become literals.
                // A user "bob" with a non-ASCII secret gives text LOGIN "bob", then a literal,
                // then an empty text part.
                const QList<const QString *> values{&username, &secret};
                for (const QString *value : values) {
                    if (printableASCII(*value)) {
                        parts.last().textValue += quoted(*value);
                    } else {
                        // The empty text part after a literal receives whatever follows it, such
                        // as the space after the user name.
                        parts.append(CommandPart::literal(value->toUtf8()));
                        parts.append(CommandPart::text(QString()));
                    }
                    if (value == &username)
                        parts.last().textValue += u' ';
                }
                // A trailing empty part left by a final literal is dropped, so no empty text is
                // sent after it.
                if (parts.last().textValue.isEmpty() && parts.size() > 1)
                    parts.removeLast();
                co_await exchange(c, parts);
            }
        } catch (const MailError &e) {
            // Server refusals become sign-in errors with a hint; transport errors pass through
            // unchanged.
            if (e.kind == MailError::Kind::server)
                throw MailError::auth(explainAuth(e.text, config.host));
            throw;
        }
        co_return;
    }

    const QString b64 = QString::fromLatin1(xoauth2(username, secret));
    // Cleared, so explainToken reads only a challenge from this attempt.
    lastChallenge_.reset();
    try {
        // The inline response is used only for the Google provider, and only when SASL-IR is
        // offered or no capabilities are known.
        const bool inlineResponse = *provider == OAuthProvider::google
            && (capabilities_.isEmpty() || capabilities_.contains(u"SASL-IR"_qs));
        if (inlineResponse)
            co_await exchange(c, textCommand(u"AUTHENTICATE XOAUTH2 "_qs + b64));
        else
            co_await exchange(c, textCommand(u"AUTHENTICATE XOAUTH2"_qs), b64);
    } catch (const MailError &e) {
        if (e.kind != MailError::Kind::server)
            throw;
        // A Microsoft-specific access error takes precedence. Any other server refusal is reported
        // as a refused token.
        if (auto microsoft = MicrosoftIMAPAccessError::make(e.text, config.host, true))
            throw *microsoft;
        throw MailError::tokenRefused(explainToken(e.text, lastChallenge_, config.host, username));
    }
}

QCoro::Task<void> IMAPClient::ensureConnected()
{
    // Only a connection idle longer than probeAfter is probed before reuse.
    if (conn && Timestamp::now() - lastUsed > timing_.probeAfter) {
        const auto c = conn;
        const bool answered = co_await probe(c, timing_.probeTimeout);
        // If conn was replaced during the probe, only the stale c is closed and the new connection
        // stays.
        if (!answered) {
            if (conn == c)
                drop();
            else
                c->close();
        }
    }
    if (conn)
        co_return;
    co_await connect();
}

QCoro::Task<void> IMAPClient::disconnect()
{
    // A sign-in under way ends too; its callers fail as on a dropped connection.
    if (signingIn)
        signingIn->close();
    if (commandLock.busy()) {
        // A command (IDLE, typically) holds the wire: close at once instead of queueing LOGOUT
        // behind it; the running command then fails as a dropped connection.
        if (conn)
            conn->close();
        conn.reset();
    } else if (conn) {
        const auto life = alive;
        const auto c = conn;
        try {
            // A failed LOGOUT is ignored; the connection is closed just below in any case.
            co_await run(u"LOGOUT"_qs);
        } catch (...) {
            ensureAlive(life);
        }
        c->close();
        // conn is cleared only if LOGOUT did not let another connection take its place.
        if (conn == c)
            conn.reset();
    }
    selected_.reset();
}

QString IMAPClient::explainToken(const QString &reply, const std::optional<QString> &challenge, const QString &host,
                                 const QString &user)
{
    QString status;
    if (challenge) {
        // The challenge is base64 JSON; its "status" string, when present, picks the message
        // below.
        const QByteArray json = QByteArray::fromBase64(challenge->trimmed().toLatin1());
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        if (doc.isObject() && doc.object().value(u"status"_qs).isString())
            status = doc.object().value(u"status"_qs).toString();
    }
    // The provider name comes from the host text; any host without gmail or google is named
    // Microsoft.
    const QString name = host.contains(u"gmail"_qs) || host.contains(u"google"_qs) ? u"Google"_qs : u"Microsoft"_qs;
    const QString lower = reply.toLower();
    // The challenge status is checked before the reply's wording.
    if (status == u"401"_qs)
        return name + u" said the sign-in has expired (401)."_qs;
    if (status == u"400"_qs)
        return name + u" didn't accept the sign-in for "_qs + user + u" (400). If it keeps happening, sign in again."_qs;
    if (lower.contains(u"disabled"_qs) || lower.contains(u"not enabled"_qs))
        return u"IMAP is turned off for "_qs + user
            + u". Turn it on in the mailbox's settings (Microsoft 365: ask your admin)."_qs;
    if (name == u"Microsoft"_qs && (lower.contains(u"server unavailable"_qs) || lower.contains(u"not connected"_qs)))
        return u"Microsoft signed you in, but Outlook couldn't open the mailbox for "_qs + user + u" ("_qs
            + reply.trimmed() + u"). "_qs
            + u"This happens when the mailbox isn't set up yet: an @outlook.com address added a short while ago, or a "
              u"Microsoft account whose main address is from another service (like Gmail). Open outlook.live.com once "
              u"with this account, wait a few minutes, and try again."_qs;
    return name + u" refused the sign-in for "_qs + user + u": "_qs + reply;
}

QString IMAPClient::explainAuth(const QString &reply, const QString &host)
{
    const QString lower = reply.toLower();
    // Checks run in order and the first match wins, so the Gmail hints come before the generic
    // host hints.
    if (host.contains(u"gmail"_qs)
        && (lower.contains(u"application-specific"_qs) || lower.contains(u"app password"_qs)
            || lower.contains(u"web login"_qs) || lower.contains(u"invalid credentials"_qs)))
        return u"Gmail wants an app password here, not your Google password. Make one at "
               u"https://myaccount.google.com/apppasswords (2-Step Verification must be on)."_qs;
    if (host.contains(u"gmail"_qs) && lower.contains(u"imap"_qs) && lower.contains(u"disabled"_qs))
        return u"Gmail reports that IMAP is disabled. For a Google Workspace account, ask your admin to allow IMAP."_qs;
    if (host.contains(u"yahoo"_qs) || host.contains(u"aol"_qs))
        return u"Yahoo and AOL need an app password: Account Security → Generate app password."_qs;
    if (host.contains(u"me.com"_qs) || host.contains(u"icloud"_qs))
        return u"iCloud needs an app-specific password: account.apple.com → Sign-In and Security → App-Specific "
               u"Passwords."_qs;
    if (host.contains(u"office365"_qs) || host.contains(u"outlook"_qs))
        return u"Microsoft said no to the password: "_qs + reply
            + u". Outlook.com and many Microsoft 365 accounts only allow Microsoft sign-in (OAuth), which needs your "
              u"own app registration in Settings → Accounts."_qs;
    // Otherwise the server's own text is returned, or a generic message when the reply is empty.
    if (!reply.isEmpty())
        return reply;
    return u"The server didn't take the user name or password."_qs;
}
