/*
 * Turns an email address into IMAP and SMTP server settings. detect matches the lower-cased domain
 * from mailDomain against a fixed table, and preset gives the built-in servers and password hint
 * for a known kind; discover uses that preset first. For any other domain, discover fetches
 * autoconfiguration documents from candidateURLs one at a time and hands each to AutoconfigParser.
 * If none yields servers, it guesses imap. and smtp. hosts on ports 993 and 465 with TLS. Each
 * fetch creates its own network manager, released after its reply.
 */
#include "ProviderPresets.h"

#include "AutoconfigParser.h"
#include "BoundedReply.h"
#include "LaterDeleter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

namespace ProviderPresets {

namespace {

// Builds a ServerConfig from a literal host for the preset table below.
ServerConfig server(const char16_t *host, int port, Security security)
{
    return {QString::fromUtf16(host), port, security};
}

// Base of the public autoconfiguration database; the domain is appended directly, so the base must
// end with a slash.
const QString autoconfigDatabase = u"https://autoconfig.thunderbird.net/v1.1/"_qs;

} // namespace

QString mailDomain(const QString &email)
{
    const QStringList pieces = email.split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last().toLower();
}

ProviderKind detect(const QString &email)
{
    // d is already lower-case, so the table matches however the user typed the domain.
    const QString d = mailDomain(email);
    static const QList<std::pair<ProviderKind, QStringList>> table{
        {ProviderKind::gmail, {u"gmail.com"_qs, u"googlemail.com"_qs}},
        {ProviderKind::outlook,
         {u"outlook.com"_qs, u"hotmail.com"_qs, u"live.com"_qs, u"msn.com"_qs, u"hotmail.co.uk"_qs, u"hotmail.fr"_qs,
          u"outlook.de"_qs, u"live.co.uk"_qs}},
        {ProviderKind::icloud, {u"icloud.com"_qs, u"me.com"_qs, u"mac.com"_qs}},
        {ProviderKind::aol, {u"aol.com"_qs, u"aim.com"_qs}},
        {ProviderKind::fastmail, {u"fastmail.com"_qs, u"fastmail.fm"_qs}},
        {ProviderKind::zoho, {u"zoho.com"_qs, u"zohomail.com"_qs, u"zoho.eu"_qs}},
        {ProviderKind::proton, {u"proton.me"_qs, u"protonmail.com"_qs, u"protonmail.ch"_qs, u"pm.me"_qs}},
    };
    // Exact match only: a subdomain of a listed domain is not recognized and falls through to
    // imap.
    for (const auto &[kind, domains] : table) {
        if (domains.contains(d))
            return kind;
    }
    // Matched by prefix, so any domain starting "yahoo.", such as "yahoo.co.jp", counts as yahoo.
    if (d.startsWith(u"yahoo."_qs) || d == u"ymail.com"_qs || d == u"rocketmail.com"_qs)
        return ProviderKind::yahoo;
    // Unknown domains get imap, for which preset returns nothing, so discover goes on to
    // autoconfiguration.
    return ProviderKind::imap;
}

std::optional<Preset> preset(ProviderKind kind)
{
    switch (kind) {
    case ProviderKind::gmail:
        return Preset{kind, server(u"imap.gmail.com", 993, Security::tls), server(u"smtp.gmail.com", 465, Security::tls),
                      u"Google gives it on its App passwords page (2-Step Verification must be on). Spaces don't "
                      u"matter."_qs,
                      u"https://myaccount.google.com/apppasswords"_qs};
    case ProviderKind::outlook:
        return Preset{kind, server(u"outlook.office365.com", 993, Security::tls),
                      server(u"smtp-mail.outlook.com", 587, Security::starttls),
                      u"Use Microsoft sign-in, and turn on IMAP in Outlook.com's mail settings."_qs, std::nullopt};
    case ProviderKind::microsoft365:
        return Preset{kind, server(u"outlook.office365.com", 993, Security::tls),
                      server(u"smtp.office365.com", 587, Security::starttls),
                      u"Your organization must allow IMAP and SMTP for your mailbox."_qs, std::nullopt};
    case ProviderKind::icloud:
        return Preset{kind, server(u"imap.mail.me.com", 993, Security::tls),
                      server(u"smtp.mail.me.com", 587, Security::starttls),
                      u"Use an app-specific password from your Apple Account."_qs, u"https://account.apple.com"_qs};
    case ProviderKind::yahoo:
        return Preset{kind, server(u"imap.mail.yahoo.com", 993, Security::tls),
                      server(u"smtp.mail.yahoo.com", 465, Security::tls),
                      u"Generate an app password in Yahoo Account Security."_qs,
                      u"https://login.yahoo.com/account/security"_qs};
    case ProviderKind::aol:
        return Preset{kind, server(u"imap.aol.com", 993, Security::tls), server(u"smtp.aol.com", 465, Security::tls),
                      u"Generate an app password in AOL Account Security."_qs,
                      u"https://login.aol.com/account/security"_qs};
    case ProviderKind::fastmail:
        return Preset{kind, server(u"imap.fastmail.com", 993, Security::tls),
                      server(u"smtp.fastmail.com", 465, Security::tls),
                      u"Make an app password in Fastmail → Settings → Privacy & Security."_qs,
                      u"https://app.fastmail.com/settings/security/devicekeys"_qs};
    case ProviderKind::zoho:
        return Preset{kind, server(u"imap.zoho.com", 993, Security::tls), server(u"smtp.zoho.com", 465, Security::tls),
                      u"Enable IMAP in Zoho Mail. In More options, enter the servers shown in Zoho’s Server "
                      u"Configuration Details if your account uses a different data center or organization servers."_qs,
                      u"https://accounts.zoho.com/home#security/app_password"_qs};
    // This preset points at a local bridge on the loopback address, using STARTTLS on non-standard
    // ports rather than a remote server.
    case ProviderKind::proton:
        return Preset{kind, server(u"127.0.0.1", 1143, Security::starttls),
                      server(u"127.0.0.1", 1025, Security::starttls),
                      u"Open Proton Mail Bridge and copy the password it shows for this address."_qs,
                      u"https://proton.me/mail/bridge"_qs};
    case ProviderKind::imap:
        return std::nullopt;
    }
    // Reached for any kind the switch does not list.
    return std::nullopt;
}

QString normalizePassword(const QString &password, ProviderKind kind)
{
    // Only gmail passwords have spaces stripped; every other kind keeps the password unchanged.
    if (kind != ProviderKind::gmail)
        return password;
    QString out;
    // Removes every whitespace character, not only ASCII spaces: "abcd efgh" becomes "abcdefgh".
    for (const QChar ch : password) {
        if (!ch.isSpace())
            out += ch;
    }
    return out;
}

QStringList candidateURLs(const QString &email)
{
    const QString domain = mailDomain(email);
    QStringList out;
    QUrl own;
    own.setScheme(u"https"_qs);
    own.setHost(u"autoconfig."_qs + domain);
    own.setPath(u"/mail/config-v1.1.xml"_qs);
    // The address unchanged, percent-encoded; "+" is encoded too, since servers read it as a space.
    QString encoded = u"emailaddress="_qs + QString::fromLatin1(QUrl::toPercentEncoding(email, "@"));
    encoded.replace(u"+"_qs, u"%2B"_qs);
    // StrictMode makes a malformed query mark the URL invalid instead of being corrected, so the
    // isValid check below drops it.
    own.setQuery(encoded, QUrl::StrictMode);
    // A URL that failed to build is skipped, leaving only the database address.
    if (own.isValid() && !own.host().isEmpty())
        out.append(own.toString(QUrl::FullyEncoded));
    // Second candidate: the database base followed by the domain, e.g. ending in "example.org".
    const QUrl database(autoconfigDatabase + domain);
    if (database.isValid())
        out.append(database.toString(QUrl::FullyEncoded));
    return out;
}

QCoro::Task<std::optional<QByteArray>> autoconfigDocument(QUrl url, double timeoutSeconds)
{
    // The manager deletes its replies with it, so it goes later too.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    QNetworkRequest request(url);
    // The same milliseconds serve the transfer time-out and BoundedReply's limit; 6 seconds gives
    // 6000 ms.
    const int timeoutMs = int(timeoutSeconds * 1000);
    request.setTransferTimeout(timeoutMs);
    // Declared after network, so the reply is released before its manager when the scope ends.
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->get(request));
    const BoundedReply bound(reply.get(), maxAutoconfigBytes, timeoutMs);
    // Resumes once the reply finishes, whether with data or with an error.
    co_await reply.get();
    // Any status but 200, including other 2xx codes, counts as no document, the same as a size
    // overrun or a network error.
    if (bound.exceeded() || reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    QByteArray document = reply->readAll();
    co_return document;
}

QCoro::Task<std::optional<std::pair<ServerConfig, ServerConfig>>> discover(QString email, double timeoutSeconds)
{
    // A known provider needs no network: its preset servers are returned at once.
    if (const auto p = preset(detect(email)))
        co_return std::pair(p->imap, p->smtp);
    const QString domain = mailDomain(email);
    // Without a domain there is nothing to look up or guess.
    if (domain.isEmpty())
        co_return std::nullopt;
    // Candidates are tried in order and the first parsed result wins; a failed fetch, or a
    // document the parser rejects, moves on to the next.
    for (const QString &url : candidateURLs(email)) {
        const std::optional<QByteArray> document = co_await autoconfigDocument(QUrl(url), timeoutSeconds);
        if (!document)
            continue;
        if (auto found = AutoconfigParser::parse(*document, email))
            co_return found;
    }
    // Last resort, never checked against the network: for example.org, imap.example.org:993 and
    // smtp.example.org:465, both with TLS.
    co_return std::pair(ServerConfig{u"imap."_qs + domain, 993, Security::tls},
                        ServerConfig{u"smtp."_qs + domain, 465, Security::tls});
}

} // namespace ProviderPresets
