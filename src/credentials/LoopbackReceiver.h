#pragma once

#include "Completion.h"
#include "OAuthError.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stop_token>
#include <variant>

class QTcpServer;
class QTcpSocket;

// The one-shot HTTP server behind a sign-in's redirect address. It listens on 127.0.0.1 and on ::1,
// on one port the system chooses (Microsoft's redirect names "localhost", which a browser may resolve
// to either), answers each request with a small page, and hands the first redirect that carries this
// sign-in's state, with a code or an error, to the waiting flow. Everything runs on the thread that
// owns it.
class LoopbackReceiver : public QObject {
    Q_OBJECT
public:
    using QueryItems = QHash<QString, QString>;
    using Outcome = std::variant<QueryItems, OAuthError>;

    LoopbackReceiver(QString expectedState, QString providerTitle, QObject *parent = nullptr);
    ~LoopbackReceiver() override;

    // Starts listening and gives the port; OAuthError::listener when no loopback port can be had.
    // Requests are taken from here on, also before anybody waits.
    QCoro::Task<quint16> start();
    // The first finishing redirect's query items (also one that came before the call), else the error
    // it finished with; OAuthError::timedOut after `timeoutSeconds`; OAuthError::cancelled when `stop` fires.
    QCoro::Task<QueryItems> wait(double timeoutSeconds, std::stop_token stop = {});
    // The first outcome wins; later ones change nothing. The listener closes `closeDelay()` later, so
    // the page of the finishing request goes out.
    void finish(const Outcome &outcome);
    int closeDelay() const { return m_closeDelayMs; }
    // Tests on a busy machine give a late request the time to arrive.
    void setCloseDelay(int milliseconds) { m_closeDelayMs = milliseconds; }

    quint16 port() const { return m_port; }
    bool isListeningOnIPv6() const;

    static QString page(const QString &title, const QString &body);
    static bool constantTimeEqual(const QString &a, const QString &b);

private:
    void accept(QTcpServer *server);
    void receive(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QByteArray &head);
    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &html);

    QString m_expectedState;
    QString m_providerTitle;
    QTcpServer *m_ipv4 = nullptr;
    QTcpServer *m_ipv6 = nullptr;
    quint16 m_port = 0;
    int m_closeDelayMs = 500;
    std::optional<Outcome> m_result;
    Completion *m_finished = nullptr;
};
