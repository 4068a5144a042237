/*
 * Each case's expected authentication lines come from `expectedFor`. `providerCase` starts a mock
 * IMAP and SMTP server with exactly those lines, points a sample account at the ports they report,
 * and asks SyncEngine::test to sign in. Only the generic IMAP kind goes on to the negative checks.
 * All servers a case made are stopped afterwards, whether the case passed, failed or threw, and an
 * exception becomes one extra failing line for that case. The account rules for Microsoft
 * endpoints and addresses, Yahoo discovery and app-password spacing follow the server cases.
 */
#include "SelfTest.h"

#include "Account.h"
#include "EnumCases.h"
#include "MailError.h"
#include "MockIMAPServer.h"
#include "MockSMTPServer.h"
#include "OAuthFlow.h"
#include "ProviderPresets.h"
#include "SyncEngine.h"

#include <QJsonObject>

#include <memory>

// Every provider kind's account test against a pair of loopback servers that accept exactly one
// sign-in each, then the provider rules that need no server. Nothing here touches the store, the
// keychain or the disk.
namespace SelfTest {

namespace {

// A reserved name that never resolves (RFC 2606), so nothing can leave this machine by mistake.
const QString fixtureAddress = u"fixture@example.invalid"_qs;
// Serves as the password in password cases and as the bearer token in OAuth cases.
const QString fixtureSecret = u"quiet-otter-lamp-card"_qs;
const QString fixtureOutlookAddress = u"fixture@outlook.com"_qs;

// `oauth` picks between the token and the password sign-in for the case.
struct ProviderCase {
    ProviderKind kind;
    bool oauth;
};

QList<ProviderCase> providerCases()
{
    // Each kind appears once, with OAuth for Gmail, Outlook and Microsoft 365. A second Gmail case
    // with a password is added, so there is one case more than there are kinds.
    QList<ProviderCase> cases;
    for (ProviderKind kind : allCases<ProviderKind>())
        cases.append({kind, kind == ProviderKind::gmail || kind == ProviderKind::outlook
                                || kind == ProviderKind::microsoft365});
    cases.append({ProviderKind::gmail, false});
    return cases;
}

QString quoted(QString text)
{
    text.replace(u'\\', u"\\\\"_qs);
    text.replace(u'"', u"\\\""_qs);
    return u'"' + text + u'"';
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// What one case's servers accept, and the account that should get past them.
struct Expected {
    QString title;
    QString imapLogin;
    std::optional<QString> challenge;
    QString smtpMethods;
    QString smtpAuth;
};

Expected expectedFor(const ProviderCase &c)
{
    // iCloud signs in with the local part only ("fixture"), while every other kind uses the whole
    // address.
    const QString user = c.kind == ProviderKind::icloud ? fixtureAddress.section(u'@', 0, 0) : fixtureAddress;
    Expected e;
    e.title = title(c.kind) + (c.oauth ? u" OAuth"_qs : u" password"_qs);
    if (c.oauth) {
        const QString xoauth = base64(
            (u"user="_qs + user + u"\u0001auth=Bearer "_qs + fixtureSecret + u"\u0001\u0001"_qs).toUtf8());
        e.imapLogin = u"AUTHENTICATE XOAUTH2 "_qs + xoauth;
        e.smtpMethods = u"XOAUTH2"_qs;
        e.smtpAuth = u"AUTH XOAUTH2 "_qs + xoauth;
        // Microsoft's servers send a bare continuation although they advertise SASL-IR.
        if (c.kind == ProviderKind::outlook)
            e.challenge = u"+"_qs;
        else if (c.kind == ProviderKind::microsoft365)
            e.challenge = u"+ "_qs;
    } else {
        // IMAP LOGIN with the user and the secret each quoted.
        e.imapLogin = u"LOGIN "_qs + quoted(user) + u' ' + quoted(fixtureSecret);
        e.smtpMethods = u"PLAIN"_qs;
        // The PLAIN response is NUL, address, NUL, secret, leaving the authorization identity
        // empty. It carries the full address in every case, including iCloud.
        e.smtpAuth = u"AUTH PLAIN "_qs + base64('\0' + fixtureAddress.toUtf8() + '\0' + fixtureSecret.toUtf8());
    }
    return e;
}

Account sampleAccount(const ProviderCase &c, const QString &name, quint16 imapPort, quint16 smtpPort)
{
    Account account;
    account.name = name;
    account.email = fixtureAddress;
    account.senderName = u"Test"_qs;
    account.provider = c.kind;
    account.imap = ServerConfig{u"127.0.0.1"_qs, imapPort, Security::none};
    account.smtp = ServerConfig{u"127.0.0.1"_qs, smtpPort, Security::none};
    account.username = c.kind == ProviderKind::icloud ? fixtureAddress.section(u'@', 0, 0) : fixtureAddress;
    account.auth = c.oauth ? AuthKind::oauth2 : AuthKind::password;
    return account;
}

bool warnsWith(const std::optional<QString> &warning, const QString &text)
{
    // A missing warning never counts as a match.
    return warning && warning->contains(text);
}

// The three checks that only the generic IMAP kind runs: a refused IMAP sign-in stops the test, while
// SMTP trouble only warns. Throws what ends the case.
QCoro::Task<> genericIMAPChecks(Account account, std::unique_ptr<MockSMTPServer> &unsupported,
                                std::unique_ptr<MockSMTPServer> &refusing)
{
    // Passes only when the test throws a MailError of kind auth. A success or any other error
    // fails the check, with the error text as detail.
    bool stopped = false;
    QString detail;
    try {
        co_await SyncEngine::test(account, u"not-the-secret"_qs);
    } catch (const MailError &error) {
        stopped = error.kind == MailError::Kind::auth;
        if (!stopped)
            detail = describe(std::current_exception());
    } catch (...) {
        detail = describe(std::current_exception());
    }
    check(u"Rejected IMAP credentials stop account verification"_qs, stopped, detail);

    // These servers are handed back through the references, so providerCase still stops them when
    // a later step throws.
    unsupported = std::make_unique<MockSMTPServer>(std::nullopt, u"CRAM-MD5"_qs, std::nullopt);
    // Only the SMTP port moves. IMAP stays on the case's server, which accepts the right secret.
    account.smtp.port = unsupported->start();
    const std::optional<QString> noMethod = co_await SyncEngine::test(account, fixtureSecret);
    check(u"Unsupported SMTP auth produces a send warning"_qs,
          warnsWith(noMethod, u"doesn't offer an authentication method"_qs), noMethod.value_or(QString()));

    // This server offers PLAIN but accepts only an AUTH line the fixture account never sends, so
    // the sign-in is refused after IMAP succeeds.
    refusing = std::make_unique<MockSMTPServer>(std::nullopt, u"PLAIN"_qs, u"big-fox-under-a-lilacs"_qs);
    account.smtp.port = refusing->start();
    const std::optional<QString> refused = co_await SyncEngine::test(account, fixtureSecret);
    check(u"Wrong SMTP password produces a send warning after successful IMAP"_qs,
          warnsWith(refused, u"Invalid credentials"_qs), refused.value_or(QString()));
}

QCoro::Task<> providerCase(ProviderCase c)
{
    const Expected expected = expectedFor(c);
    std::unique_ptr<MockIMAPServer> imap;
    std::unique_ptr<MockSMTPServer> smtp;
    std::unique_ptr<MockSMTPServer> unsupported;
    std::unique_ptr<MockSMTPServer> refusing;
    std::exception_ptr failure;
    try {
        imap = std::make_unique<MockIMAPServer>(0, expected.imapLogin, c.oauth, expected.challenge);
        smtp = std::make_unique<MockSMTPServer>(std::nullopt, expected.smtpMethods, expected.smtpAuth);
        const quint16 imapPort = imap->start();
        const quint16 smtpPort = smtp->start();
        const Account account = sampleAccount(c, expected.title, imapPort, smtpPort);
        const std::optional<QString> warning = co_await SyncEngine::test(account, fixtureSecret);
        const QStringList commands = smtp->commands();
        // The account test must verify SMTP without starting a message, so any MAIL FROM fails the
        // case.
        const bool sentNothing = std::none_of(commands.cbegin(), commands.cend(), [](const QString &line) {
            return line.startsWith(u"MAIL FROM:"_qs);
        });
        check(expected.title + u": IMAP signs in and lists folders, SMTP verifies without sending"_qs,
              !warning && commands.contains(expected.smtpAuth) && sentNothing, warning.value_or(QString()));
        if (c.kind == ProviderKind::imap)
            co_await genericIMAPChecks(account, unsupported, refusing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Stops the servers in the reverse order of creation. A server that was never made, such as
    // the extra SMTP servers outside the generic case, is null and skipped.
    for (LoopbackListener *server : {static_cast<LoopbackListener *>(refusing.get()),
                                     static_cast<LoopbackListener *>(unsupported.get()),
                                     static_cast<LoopbackListener *>(smtp.get()),
                                     static_cast<LoopbackListener *>(imap.get())}) {
        if (server)
            server->stop();
    }
    // On a throw the success line may never have printed, so the case still gets one failing line
    // with the error.
    if (failure)
        check(expected.title + u": IMAP and SMTP"_qs, false, describe(failure));
}

void microsoftEndpoints()
{
    Account outlook;
    outlook.name = u"Outlook"_qs;
    outlook.email = fixtureOutlookAddress;
    outlook.username = fixtureOutlookAddress;
    outlook.senderName = u"Test"_qs;
    outlook.provider = ProviderKind::outlook;
    outlook.imap = ServerConfig{u"outlook.office365.com"_qs, 993, Security::tls};
    outlook.smtp = ServerConfig{u"smtp.office365.com"_qs, 587, Security::starttls};
    outlook.auth = AuthKind::oauth2;
    // The stored Exchange Online SMTP host must give way to smtp-mail.outlook.com with STARTTLS
    // for an Outlook.com account.
    const ServerConfig personal = outlook.smtpServer();
    check(u"Existing Outlook.com accounts use the personal SMTP endpoint"_qs,
          personal.host == u"smtp-mail.outlook.com" && personal.security == Security::starttls);
    // The same account with only the kind changed must keep the stored host.
    outlook.provider = ProviderKind::microsoft365;
    check(u"Microsoft 365 accounts keep the Exchange Online endpoint"_qs,
          outlook.smtpServer().host == u"smtp.office365.com");
}

void microsoftSignInAddress()
{
    // The email claim is unusable, so the address has to come from preferred_username.
    const QByteArray claims = QByteArrayLiteral(R"({"email":"unusable","preferred_username":")")
        + fixtureOutlookAddress.toUtf8() + QByteArrayLiteral(R"(","tid":"9188040d-6c67-4c5b-b112-36a304b66dad"})");
    const QString idToken = u"e30."_qs
        + QString::fromLatin1(claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + u".signature"_qs;
    // The answer has no refresh token, so the check expects the one passed in to be kept.
    const QJsonObject answer{{u"access_token"_qs, u"placeh"_qs}, {u"id_token"_qs, idToken}};
    bool ok = false;
    try {
        const OAuthToken token = OAuthFlow::token(answer, OAuthProvider::microsoft, u"fixture"_qs,
                                                  u"earlier-renewals"_qs);
        ok = token.email == fixtureOutlookAddress && token.isMicrosoftPersonal == true
            && token.refreshToken == u"earlier-renewals";
    } catch (...) {
    }
    check(u"Microsoft sign-in recovers a usable address and recognizes the personal tenant"_qs, ok);
}

QCoro::Task<> yahooDiscovery()
{
    bool ok = false;
    try {
        // A plus-tagged Yahoo address must still be recognized as Yahoo.
        const auto found = co_await ProviderPresets::discover(u"fixture+tag@yahoo.com"_qs);
        ok = found && found->first == ServerConfig{u"imap.mail.yahoo.com"_qs, 993, Security::tls}
            && found->second == ServerConfig{u"smtp.mail.yahoo.com"_qs, 465, Security::tls};
    } catch (...) {
    }
    check(u"Other IMAP uses the known Yahoo servers when the address is a Yahoo account"_qs, ok);
}

void appPasswordSpacing()
{
    const QString grouped = u"qwhz mxkp vtlr nsgy\n"_qs;
    // Gmail drops the spaces and the trailing newline, leaving 16 letters. The generic IMAP kind
    // gets the string back unchanged, newline included.
    check(u"Gmail accepts a grouped app password, while other providers retain literal password spaces"_qs,
          ProviderPresets::normalizePassword(grouped, ProviderKind::gmail) == u"qwhzmxkpvtlrnsgy"
              && ProviderPresets::normalizePassword(grouped, ProviderKind::imap) == grouped);
}

} // namespace

QCoro::Task<> checkProviderSignIns()
{
    // The cases run one at a time, so each case's servers are stopped before the next case starts
    // its own.
    for (const ProviderCase &c : providerCases())
        co_await providerCase(c);
    microsoftEndpoints();
    microsoftSignInAddress();
    co_await yahooDiscovery();
    appPasswordSpacing();
}

} // namespace SelfTest
