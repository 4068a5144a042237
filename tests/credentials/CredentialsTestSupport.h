#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>

// Runs a coroutine to its end on a local event loop and hands back its value or rethrows its error.
// A task that has not ended after `timeoutMs` fails the test with an exception.
namespace TestSupport {

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        value = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

template <typename T>
T run(QCoro::Task<T> task, int timeoutMs = 60'000)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    capture(std::move(task), value, error, done, loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void run(QCoro::Task<> task, int timeoutMs = 60'000)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    captureVoid(std::move(task), error, done, loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
}

// Lets queued work (lock hand-overs, deferred deletes) happen.
void spin(int ms = 0);

// The authlib authorization server of peers/oauth-test-server.py, one per test case, on a free port.
class OAuthTestServer {
public:
    explicit OAuthTestServer(QStringList arguments = {});
    ~OAuthTestServer();
    // Empty when the server runs; otherwise why it could not start (the test skips with it).
    QString unavailable() const { return m_unavailable; }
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
    QString m_unavailable;
};

// Where the peers live.
QString peersDir();
}
