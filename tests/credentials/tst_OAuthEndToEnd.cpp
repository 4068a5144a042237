#include "CredentialsTestSupport.h"

#include "CredentialStore.h"
#include "IMAPClient.h"
#include "Keychain.h"
#include "MailError.h"
#include "MemoryKeychainBackend.h"
#include "OAuthFlow.h"
#include "OAuthTokens.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::OAuthTestServer;
using TestSupport::run;

namespace {

// Listens on port 0 so the system picks an unused local port. The listener closes when probe goes
// out of scope, leaving the number free for the IMAP peer script to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Connects without TLS to the local IMAP peer as alice using the given access token, then selects
// INBOX and disconnects. A refused token surfaces as a MailError thrown out of run().
QCoro::Task<> signInToIMAP(quint16 port, QString secret)
{
    IMAPClient client(ServerConfig{u"127.0.0.1"_qs, port, Security::none}, u"alice"_qs, secret, OAuthProvider::google);
    co_await client.connect();
    co_await client.select(u"INBOX"_qs);
    co_await client.disconnect();
}

}

class tst_OAuthEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void browserSignInThenXOAuth2();

private:
    QTemporaryDir m_root;
    QTemporaryDir m_config;
    std::unique_ptr<OAuthTestServer> m_server;
    quint16 m_imapPort = 0;
    bool m_dovecot = false;
};

void tst_OAuthEndToEnd::initTestCase()
{
    // Points the client-registration file at a name inside a fresh temporary directory that
    // nothing here creates, so the registrations have to come from the keychain items the test
    // inserts.
    qputenv("WRENFIELD_OAUTH_CLIENTS", (m_config.path() + u"/none.ini"_qs).toUtf8());
    m_server = std::make_unique<OAuthTestServer>(QStringList{u"--user"_qs, u"alice"_qs});
    WRENFIELD_REQUIRE_PEER(m_server->status());
    m_imapPort = freePort();
    QProcess start;
    start.start(TestSupport::peersDir() + u"/dovecot-oauth2.sh"_qs,
                {u"start"_qs, m_root.path(), QString::number(m_imapPort), m_server->url(u"/introspect-dovecot"_qs).toString()});
    start.waitForFinished(30'000);
    const QString output = QString::fromUtf8(start.readAllStandardOutput());
    // Exit code 77 from the script is reported through PeerStart::missing with the script's
    // trimmed output, instead of being treated as an ordinary failure.
    if (start.exitCode() == 77)
        WRENFIELD_REQUIRE_PEER(PeerStart::missing(output.trimmed()));
    QVERIFY2(output.contains(u"ready"_qs), qPrintable(output + QString::fromUtf8(start.readAllStandardError())));
    // Set only after the script reported ready, so cleanupTestCase stops only a peer that actually
    // started.
    m_dovecot = true;
}

void tst_OAuthEndToEnd::cleanupTestCase()
{
    if (m_dovecot)
        QProcess::execute(TestSupport::peersDir() + u"/dovecot-oauth2.sh"_qs, {u"stop"_qs, m_root.path()});
    m_server.reset();
}

void tst_OAuthEndToEnd::browserSignInThenXOAuth2()
{
    m_server->becomeProviders();
    auto keychain = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(keychain);
    Keychain::resetForTesting();
    // The test provider's confidential client registration, supplied as keychain items under the
    // app service.
    keychain->items.insert({Keychain::appService(), u"oauthapp:google:id"_qs}, {"wrenfield-test-confidential", {}});
    keychain->items.insert({Keychain::appService(), u"oauthapp:google:secret"_qs}, {"invented-client-secret", {}});

    // The browser: loads the authorization page and follows the redirect back to the receiver.
    QNetworkAccessManager browser;
    // The opener only starts the request. NoLessSafeRedirectPolicy lets the reply follow the
    // provider's redirect to the flow's local receiver, and that redirect is what completes
    // signIn.
    const OAuthToken token = run(OAuthFlow::signIn(OAuthProvider::google, u"alice@example.com"_qs, [&browser](const QUrl &url) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = browser.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }));
    Account account;
    account.id = u"e2e"_qs;
    account.email = u"alice@example.com"_qs;
    account.username = u"alice"_qs;
    account.auth = AuthKind::oauth2;
    run(OAuthTokens::save(token, account.id));
    QVERIFY(keychain->items.contains({Keychain::appService(), u"oauth:e2e"_qs}));

    CredentialStore store;
    // For an oauth2 account the secret is the saved token's access token, as the comparison below
    // requires.
    const QString secret = run(store.secret(account));
    QCOMPARE(secret, token.accessToken);
    run(signInToIMAP(m_imapPort, secret));

    // The provider ends the access token; the server refuses it; one forced renewal signs in again.
    m_server->revokeAccess(token.accessToken);
    try {
        run(signInToIMAP(m_imapPort, secret));
        QFAIL("a revoked token signed in");
    } catch (const MailError &error) {
        QCOMPARE(error.kind, MailError::Kind::tokenRefused);
    }
    // Counts token-endpoint calls before the renewal, so the check below proves exactly one
    // exchange happened.
    const int exchanges = m_server->stats().value(u"/token"_qs);
    // Passing true forces a renewal even though the saved token has not expired.
    const QString renewed = run(store.secret(account, true));
    QVERIFY(renewed != secret);
    QCOMPARE(m_server->stats().value(u"/token"_qs) - exchanges, 1);
    run(signInToIMAP(m_imapPort, renewed));
    // The renewed token must also have been written back to the keychain, not just returned.
    QCOMPARE(run(OAuthTokens::read(account.id, false))->accessToken, renewed);
}

QTEST_GUILESS_MAIN(tst_OAuthEndToEnd)
#include "tst_OAuthEndToEnd.moc"
