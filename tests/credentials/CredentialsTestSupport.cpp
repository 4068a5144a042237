/*
 * Helpers shared by the credential tests, chiefly one that runs a Python OAuth authorization
 * server as a child process and points both providers' endpoints at it. The OAuthTestServer
 * constructor starts the script and reads its stdout until the script announces its port,
 * recording the outcome in a PeerStart status. url() and becomeProviders() build endpoints on that
 * port. get, postForm and the `/_test/` helpers talk to the server over blocking HTTP exchanges,
 * each with its own event loop. SignInFixture::start brings up the server, an in-memory keychain
 * and a recording sleeper in that order, and stop() tears the sleeper down before the server.
 */
#include "CredentialsTestSupport.h"
#include "TestPaths.h"

#include "Keychain.h"
#include "OAuthEndpoints.h"
#include "OAuthFlow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorotimer.h>

void TestSupport::spin(int ms)
{
    // Runs a nested event loop for `ms` milliseconds so queued signals and deferred deletes are
    // delivered; with 0 the loop still runs once, until the zero-length timer fires.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString TestSupport::peersDir()
{
    // Resolves to a sibling of the test data folder, relative to it.
    return TestSupport::testDataFolder() + u"/../peers"_qs;
}

TestSupport::OAuthTestServer::OAuthTestServer(QStringList arguments)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python)) {
        m_status = PeerStart::missing(QStringLiteral("Debian's /usr/bin/python3 is missing"));
        return;
    }
    m_process.setProgram(python);
    m_process.setArguments(QStringList{peersDir() + QStringLiteral("/oauth-test-server.py"), QStringLiteral("--quiet"), QStringLiteral("--exit-with-stdin")} + arguments);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    // A process that hasn't started within 5 s counts as broken, not missing; only an absent
    // interpreter counts as missing.
    if (!m_process.waitForStarted(5000)) {
        m_status = PeerStart::broken(QStringLiteral("couldn't start the OAuth test server"));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
    // Python, Flask and Authlib can take many seconds to load on a busy machine.
    while (clock.elapsed() < 60'000 && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        seen += m_process.readAllStandardOutput();
        const qsizetype at = seen.indexOf("LISTENING ");
        // The port is parsed only once its line is complete, so a partial chunk such as "LISTENING
        // 41" is never misread. For "LISTENING 41234\n", skipping the 10 characters of the marker
        // and stopping at the newline gives 41234.
        if (at >= 0 && seen.indexOf('\n', at) > at) {
            m_port = quint16(seen.mid(at + 10, seen.indexOf('\n', at) - at - 10).trimmed().toUInt());
            return;
        }
    }
    // Reached when the 60 s budget runs out or the script exits early. Only stderr tells the two
    // failure kinds apart, and the message keeps at most its last 300 bytes.
    const QByteArray errors = m_process.readAllStandardError();
    m_status = errors.contains("ModuleNotFoundError")
        ? PeerStart::missing(QStringLiteral("python3-authlib or python3-flask is not installed"))
        : PeerStart::broken(QStringLiteral("the OAuth test server did not start: ") + QString::fromUtf8(errors.right(300)));
}

TestSupport::OAuthTestServer::~OAuthTestServer()
{
    // Asks the script to end, then waits up to 3 s before forcing it, then up to 3 s more. The
    // overrides are cleared afterwards, so later code no longer reaches a dead port.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    OAuthEndpoints::overrideForTesting(OAuthProvider::google, std::nullopt);
    OAuthEndpoints::overrideForTesting(OAuthProvider::microsoft, std::nullopt);
}

QUrl TestSupport::OAuthTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void TestSupport::OAuthTestServer::becomeProviders()
{
    // The google entry gets a revoke endpoint and no device endpoint, and microsoft the reverse,
    // so each provider's flow is exercised only through the endpoints it gets.
    OAuthEndpoints::overrideForTesting(OAuthProvider::google,
                                       OAuthEndpoints{url(QStringLiteral("/authorize")), url(QStringLiteral("/token")),
                                                      url(QStringLiteral("/revoke")), std::nullopt});
    OAuthEndpoints::overrideForTesting(OAuthProvider::microsoft,
                                       OAuthEndpoints{url(QStringLiteral("/authorize")), url(QStringLiteral("/token")),
                                                      std::nullopt, url(QStringLiteral("/device_authorization"))});
}

namespace {

// A blocking request on a manager of its own. With a body it posts a form; without one it does a
// GET. It returns the HTTP status, which is 0 when no response arrived (for example after the 20 s
// transfer timeout), and whatever body was read.
std::pair<int, QByteArray> exchange(const QUrl &url, const QByteArray *body, bool followRedirects)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(20'000);
    QNetworkReply *reply;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        reply = manager.post(request, *body);
    } else {
        reply = manager.get(request);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The finished signal may already have been emitted, and a loop started after it would never
    // quit, so the loop runs only while the reply is still pending.
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return {status, answer};
}

}

std::pair<int, QByteArray> TestSupport::OAuthTestServer::get(const QUrl &url, bool followRedirects)
{
    return exchange(url, nullptr, followRedirects);
}

std::pair<int, QByteArray> TestSupport::OAuthTestServer::postForm(const QUrl &url, const QByteArray &body)
{
    return exchange(url, &body, false);
}

void TestSupport::OAuthTestServer::fail(const QString &what, int times)
{
    // Arms the server's failure switch through its test-only endpoint. `what` is sent as given,
    // without percent-encoding.
    postForm(url(QStringLiteral("/_test/fail")), "what=" + what.toUtf8() + "&times=" + QByteArray::number(times));
}

QHash<QString, int> TestSupport::OAuthTestServer::stats()
{
    const auto [status, body] = get(url(QStringLiteral("/_test/stats")));
    QHash<QString, int> counts;
    // A body that isn't a JSON object yields an empty object and thus an empty hash, so a missing
    // path reads as 0 through value().
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        counts.insert(it.key(), it.value().toInt());
    return counts;
}

void TestSupport::OAuthTestServer::revokeAccess(const QString &accessToken)
{
    postForm(url(QStringLiteral("/_test/revoke_access")), "token=" + QUrl::toPercentEncoding(accessToken));
}

void TestSupport::SignInFixture::hideClientFile()
{
    // Points the client-registration setting at a file in the fresh temporary directory that
    // nothing here creates, so the user's own registrations never take part.
    qputenv("WRENFIELD_OAUTH_CLIENTS", (config.path() + u"/none.ini"_qs).toUtf8());
}

PeerStart TestSupport::SignInFixture::start(int shorten)
{
    // Each step depends on the previous one. If the server didn't start, its status is returned
    // before any global state (providers, keychain, sleeper) is touched.
    server = std::make_unique<OAuthTestServer>(QStringList{u"--lenient-polling"_qs});
    if (!server->status().started())
        return server->status();
    server->becomeProviders();
    keychain = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(keychain);
    Keychain::resetForTesting();
    waits.clear();
    // The sleeper captures `this`, so the fixture must outlive every flow until stop() removes it.
    // Each requested wait is recorded at full length but slept for length/shorten, at least 1 ms.
    // For example, 5000 ms with shorten 100 sleeps 50 ms, and 50 ms sleeps 1 ms. The sleeper
    // returns false when a stop was requested during the sleep.
    OAuthFlow::setSleeperForTesting(
        [this, shorten](std::chrono::milliseconds duration, std::stop_token stop) -> QCoro::Task<bool> {
            waits.append(duration);
            co_await QCoro::sleepFor(std::chrono::milliseconds(std::max<qint64>(1, duration.count() / shorten)));
            co_return !stop.stop_requested();
        });
    return {};
}

void TestSupport::SignInFixture::stop()
{
    // The sleeper is removed before the server is destroyed, which also resets the provider
    // overrides.
    OAuthFlow::setSleeperForTesting({});
    server.reset();
}
