/*
 * Sends one message over SMTP, or only checks the sign-in when no message is given. send validates
 * the envelope addresses and the user name before any connection opens. It then runs dialogue on a
 * fresh MailConnection and closes that connection whether the dialogue succeeds or throws.
 * dialogue gets each reply through read, which feeds lines to SMTPReply until the reply is
 * complete. command writes one line and checks the reply code against the accepted list, turning
 * 534 or 535 into a sign-in error and any other code into a server error. The stage hook is
 * awaited at the two points where the server may already hold the message.
 */
#include "SMTPClient.h"

#include "IMAPClient.h"
#include "MailAddress.h"
#include "MailConnection.h"
#include "MailError.h"
#include "SMTPReply.h"
#include "UnicodeText.h"

#include <QHostInfo>
#include <QRegularExpression>

namespace SMTPClient {

namespace {

// Accepted reply codes per step (RFC 5321, RFC 4954).
const QList<int> ready{220};
const QList<int> done{250};
const QList<int> authenticated{235};
const QList<int> challenge{334};
// 251 and 252 mean the server takes the recipient without local delivery or without verifying it,
// so both count as accepted.
const QList<int> recipientTaken{250, 251, 252};
const QList<int> sendData{354};
// 221 is the usual answer to QUIT; 250 is accepted as well.
const QList<int> closing{221, 250};

QCoro::Task<SMTPReply> read(std::shared_ptr<MailConnection> c)
{
    SMTPReply reply;
    // SMTPReply::add throws once a reply passes maxLines, which bounds this loop.
    while (true) {
        const QByteArray line = co_await c->readLine(SMTPReply::maxLineBytes);
        if (reply.add(line))
            co_return reply;
    }
}

QCoro::Task<SMTPReply> command(std::shared_ptr<MailConnection> c, QString line, QList<int> expect, QString host)
{
    co_await c->write(line.toUtf8() + "\r\n");
    SMTPReply reply = co_await read(c);
    if (expect.contains(reply.code))
        co_return reply;
    // 534 and 535 are authentication refusals; their text goes through IMAPClient's explanation
    // together with the host.
    if (reply.code == 534 || reply.code == 535)
        throw MailError::auth(IMAPClient::explainAuth(reply.text(), host));
    // Any other unexpected code, e.g. "550 mailbox unavailable", becomes a server error carrying
    // the code and the joined text.
    throw MailError::server(QString::number(reply.code) + u' ' + reply.text());
}

QString ehloName()
{
    // The EHLO argument is one token, so spaces become hyphens ("My PC" becomes "My-PC"), and an
    // empty host name becomes localhost.
    QString name = QHostInfo::localHostName();
    if (name.isEmpty())
        name = u"localhost"_qs;
    name.replace(u' ', u'-');
    return name.isEmpty() ? u"localhost"_qs : name;
}

QStringList mechanisms(const SMTPReply &ehlo)
{
    QStringList out;
    // Splitting on spaces and "=" makes both "AUTH PLAIN LOGIN" and "AUTH=PLAIN LOGIN" yield PLAIN
    // and LOGIN.
    static const QRegularExpression separators(u"[\\s=]+"_qs);
    for (const QString &line : ehlo.lines) {
        const QStringList pieces = line.toUpper().split(separators, Qt::SkipEmptyParts);
        // Every AUTH line adds its mechanisms, so a server listing both forms gives duplicates;
        // only contains() reads the list, so they do no harm.
        if (!pieces.isEmpty() && pieces.first() == u"AUTH"_qs)
            out += pieces.mid(1);
    }
    return out;
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QCoro::Task<void> dialogue(std::shared_ptr<MailConnection> c, ServerConfig config, QString username, QString secret,
                           bool oauth, QString from, QStringList recipients, std::optional<QByteArray> message,
                           StageHook stage)
{
    const QString host = config.host;
    // With implicit TLS the handshake comes first, since the 220 greeting arrives over the
    // encrypted channel.
    if (config.security == Security::tls)
        co_await c->startTLS();
    const SMTPReply greeting = co_await read(c);
    // Any greeting code but 220, e.g. 554 for a refused session, is a connection error.
    if (greeting.code != 220)
        throw MailError::connect(greeting.text());

    const QString ehlo = u"EHLO "_qs + ehloName();
    SMTPReply hello = co_await command(c, ehlo, done, host);
    if (config.security == Security::starttls) {
        co_await command(c, u"STARTTLS"_qs, ready, host);
        co_await c->startTLS();
        // EHLO is sent again after STARTTLS and its reply replaces the first, so the mechanisms
        // come from what the server offers inside TLS.
        hello = co_await command(c, ehlo, done, host);
    }
    const QStringList offered = mechanisms(hello);

    if (oauth) {
        co_await c->write("AUTH XOAUTH2 " + IMAPClient::xoauth2(username, secret) + "\r\n");
        const SMTPReply reply = co_await read(c);
        // XOAUTH2 answers a refused token with 334 and an error report. The client must send an
        // empty line to get the final code, and both the report and the final code go into the
        // explanation.
        if (reply.code == 334) {
            const QString report = reply.text();
            co_await c->write("\r\n");
            const SMTPReply final = co_await read(c);
            throw MailError::tokenRefused(IMAPClient::explainToken(
                QString::number(final.code) + u' ' + final.text(), report, host, username));
        }
        // Any code other than 334 or 235 is a refusal without a report.
        if (reply.code != 235) {
            const QString text = reply.text();
            // 5.7.139 or the smtpclientauthentication keyword means SMTP sign-in is turned off for
            // the mailbox. A fresh token cannot fix that, so it is reported as a sign-in error.
            if (text.contains(u"5.7.139"_qs) || text.toLower().contains(u"smtpclientauthentication"_qs))
                throw MailError::auth(u"Your organization turned off sending through SMTP for this mailbox. Ask "
                                      u"your admin to allow Authenticated SMTP for "_qs
                                      + username + u'.');
            throw MailError::tokenRefused(IMAPClient::explainToken(QString::number(reply.code) + u' ' + text,
                                                                   std::nullopt, host, username));
        }
    } else if (offered.contains(u"PLAIN"_qs) || offered.isEmpty()) {
        // PLAIN is also tried when the server lists no mechanisms. The payload is NUL, user name,
        // NUL, secret: for "ann" and "pw" that is 7 bytes before base64.
        const QByteArray plain = QByteArray(1, '\0') + username.toUtf8() + '\0' + secret.toUtf8();
        co_await command(c, u"AUTH PLAIN "_qs + base64(plain), authenticated, host);
    } else if (offered.contains(u"LOGIN"_qs)) {
        // LOGIN sends the user name and the secret as separate base64 answers; each must draw 334
        // except the last, which must draw 235.
        co_await command(c, u"AUTH LOGIN"_qs, challenge, host);
        co_await command(c, base64(username.toUtf8()), challenge, host);
        co_await command(c, base64(secret.toUtf8()), authenticated, host);
    } else {
        // Reached when there is no OAuth and the offer list has neither PLAIN nor LOGIN, so
        // nothing is tried.
        throw MailError::auth(u"The SMTP server doesn't offer an authentication method this account can use."_qs);
    }

    // Without a message only the sign-in is checked; a failing QUIT is ignored because the sign-in
    // has already succeeded.
    if (!message) {
        try {
            co_await command(c, u"QUIT"_qs, closing, host);
        } catch (...) {
        }
        co_return;
    }

    co_await command(c, u"MAIL FROM:<"_qs + from + u'>', done, host);
    for (const QString &recipient : std::as_const(recipients)) {
        std::exception_ptr refused;
        try {
            co_await command(c, u"RCPT TO:<"_qs + recipient + u'>', recipientTaken, host);
        } catch (const MailError &e) {
            // A refused recipient stops the whole send, naming the address and the server's
            // reason.
            throw MailError::server(u"Couldn’t add "_qs + recipient + u": "_qs + e.errorDescription());
        }
    }
    co_await command(c, u"DATA"_qs, sendData, host);
    // The body goes out dot-stuffed and ending in CR LF, so the terminating ".\r\n" below starts a
    // line of its own.
    co_await c->write(dotStuffed(*message));
    if (stage) {
        auto recording = stage(Stage::endingData);
        co_await recording;
    }
    SMTPReply final;
    try {
        co_await c->write(".\r\n");
        final = co_await read(c);
    } catch (...) {
        // Once the dot may have gone out, a write or read failure can't tell whether delivery
        // happened, so every such failure gets this warning instead of the raw network error.
        throw MailError::server(u"The server didn’t confirm delivery. Check Sent before retrying."_qs);
    }
    // Only 250 confirms delivery; e.g. 552 for an oversize message becomes a server error with
    // that code.
    if (final.code != 250)
        throw MailError::server(QString::number(final.code) + u' ' + final.text());
    if (stage) {
        auto recording = stage(Stage::accepted);
        co_await recording;
    }
    try {
        // The message is accepted by now, so a failing QUIT is swallowed rather than reported as a
        // failed send.
        co_await command(c, u"QUIT"_qs, closing, host);
    } catch (...) {
    }
}

} // namespace

std::optional<QString> envelopeAddress(const QString &address)
{
    const QString trimmed = UnicodeText::trimmed(address);
    for (const QChar ch : trimmed) {
        // Rejects angle brackets, NUL, any space or line break, C0 controls and DEL anywhere in
        // the trimmed text, so an address holding CR LF and a second command yields nothing.
        if (ch == u'<' || ch == u'>' || ch.unicode() == 0 || UnicodeText::isSpaceOrLineBreak(ch.unicode())
            || ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return std::nullopt;
    }
    // The remaining text must also pass MailAddress's validity check, made with an empty display
    // name.
    if (!MailAddress{QString(), trimmed}.isValid())
        return std::nullopt;
    return trimmed;
}

// A lone CR and a lone LF both end a line (RFC 5321 section 2.3.8 forbids either in the data), so
// each becomes CR LF before a leading dot is doubled: a bare CR before "." must not hide a line
// that ends the data early at a server that takes CR alone as a line end.
QByteArray dotStuffed(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + 64);
    bool lineStart = true;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char byte = data[i];
        if (byte == '\r' || byte == '\n') {
            // A CR LF pair counts as one line end: "a\r\nb" keeps one break, while "a\r\rb" gives
            // two.
            if (byte == '\r' && i + 1 < n && data[i + 1] == '\n')
                ++i;
            out.append("\r\n");
            lineStart = true;
            continue;
        }
        // Only a dot at a line start is doubled: ".x" becomes "..x", while "a.x" is unchanged.
        if (byte == '.' && lineStart)
            out.append('.');
        out.append(byte);
        lineStart = false;
    }
    // Empty data gives just CR LF.
    if (!out.endsWith("\r\n"))
        out.append("\r\n");
    return out;
}

QCoro::Task<void> send(ServerConfig config, QString username, QString secret, bool oauth, QString from,
                       QStringList recipients, std::optional<QByteArray> message, double timeout, StageHook stage)
{
    // Only validated, trimmed addresses reach MAIL FROM and RCPT TO: a line break in an address
    // would let outside text add commands to the dialogue.
    if (message) {
        // Checked only when there is a message; a sign-in check may pass an empty sender and no
        // recipients.
        const auto sender = envelopeAddress(from);
        if (!sender)
            throw MailError::server(u"Choose a valid sender address."_qs);
        from = *sender;
        if (recipients.isEmpty())
            throw MailError::server(u"Add valid recipient addresses before sending."_qs);
        for (QString &recipient : recipients) {
            const auto address = envelopeAddress(recipient);
            if (!address)
                throw MailError::server(u"Add valid recipient addresses before sending."_qs);
            recipient = *address;
        }
    }
    // A user name with a line break would end the AUTH line early.
    if (username.contains(u'\r') || username.contains(u'\n'))
        throw MailError::auth(u"The user name can't contain a line break."_qs);
    // The port is cast to quint16, so it must already be in range.
    auto c = MailConnection::open(config.host, quint16(config.port));
    // Set before the dialogue so it applies from the very first read.
    c->timeout = timeout;
    try {
        co_await dialogue(c, std::move(config), std::move(username), std::move(secret), oauth, std::move(from),
                          std::move(recipients), std::move(message), std::move(stage));
    } catch (...) {
        // The connection is closed on every path: here before rethrowing, and below after success.
        c->close();
        throw;
    }
    c->close();
}

} // namespace SMTPClient
