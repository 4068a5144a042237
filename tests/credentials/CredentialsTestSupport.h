#pragma once

#include "PeerStart.h"
#include "RunTask.h"

#include "MemoryKeychainBackend.h"

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>

namespace TestSupport {

// Lets queued work (lock hand-overs, deferred deletes) happen.
void spin(int ms = 0);

// The authlib authorization server of peers/oauth-test-server.py, one per test case, on a free port.
class OAuthTestServer {
public:
    explicit OAuthTestServer(QStringList arguments = {});
    ~OAuthTestServer();
    // Whether the server runs; otherwise why not.
    PeerStart status() const { return m_status; }
    QUrl url(const QString &path) const;
    quint16 port() const { return m_port; }

    // Arms a failure switch of the server for the next `times` matching requests.
    void fail(const QString &what, int times = 1);
    // Requests per path so far.
    QHash<QString, int> stats();
    // Ends one access token while its refresh token stays good.
    void revokeAccess(const QString &accessToken);
    // A plain GET as a user's browser would make it; gives the status (0: no answer) and body.
    static std::pair<int, QByteArray> get(const QUrl &url, bool followRedirects = true);
    static std::pair<int, QByteArray> postForm(const QUrl &url, const QByteArray &body);

    // The endpoints of both providers pointed at this server.
    void becomeProviders();

private:
    QProcess m_process;
    quint16 m_port = 0;
    PeerStart m_status;
};

// What the sign-in tests share: the test server playing both providers, an in-memory keychain, no
// client registrations from the user's own file, and OAuth waits recorded in `waits` and slept for
// 1/`shorten` of their length.
struct SignInFixture {
    std::unique_ptr<OAuthTestServer> server;
    std::shared_ptr<MemoryKeychainBackend> keychain;
    QList<std::chrono::milliseconds> waits;
    QTemporaryDir config;

    // From initTestCase.
    void hideClientFile();
    // From init, through WRENFIELD_REQUIRE_PEER.
    PeerStart start(int shorten);
    // From cleanup.
    void stop();
};

// Where the peers live.
QString peersDir();
}
