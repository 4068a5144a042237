#pragma once

#include "MailStore.h"
#include "MessageSummary.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Local notifications through the freedesktop Notifications service on the session bus. Posting
// never blocks on the service, and a desktop without one (no daemon, no bus) gets nothing and
// reports nothing. A click on a notification (its default action) reaches the click handler with the
// message it announced, or with none for a plain text.
class Notifier : public QObject {
    Q_OBJECT

public:
    static inline const QString service = u"org.freedesktop.Notifications"_qs;
    static inline const QString objectPath = u"/org/freedesktop/Notifications"_qs;
    static inline const QString interface = u"org.freedesktop.Notifications"_qs;

    // What one message's notification shows. The service has no subtitle: it heads the body.
    struct Content {
        QString title;
        QString subtitle;
        QString body;
        bool operator==(const Content &) const = default;
    };
    // `headline` replaces the sender's name as the title when given (also when empty). The subtitle
    // names the account ("To Work (Gmail) · subject") only where the store has several.
    static Content content(const MessageSummary &message, const MailStore &store,
                           const std::optional<QString> &headline = std::nullopt);
    // Services that speak body markup read a subset of HTML: mail text must stay text there.
    static QString plainBody(const QString &text);

    explicit Notifier(QDBusConnection bus);

    using ClickHandler = std::function<void(const std::optional<QString> &messageID)>;
    void setClickHandler(ClickHandler handler) { m_onClick = std::move(handler); }

    // One message; a second post for the same message takes the place of the first notification.
    void post(const MessageSummary &message, const MailStore &store, const std::optional<QString> &headline = std::nullopt);
    // A plain notification of its own.
    void postText(const QString &title, const QString &body);
    // A notification service answered. Nothing here asks a user for permission: a desktop that posts
    // notifications shows them, so asking only marks that the tour asked during this run.
    bool available() const { return m_available; }
    // True the first time in a run, when a service answered; false afterwards or without one.
    bool requestIfNeeded();
    // The service's id of the message's notification, once the service has answered its post.
    std::optional<uint> shown(const QString &messageID) const;

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    struct Post {
        QString summary;
        QString body;
        QString messageID;
    };
    // Notify; the id the service gives back is kept under `messageID` when one is given.
    void notify(Post post);
    void send(const Post &post);
    void capabilitiesAnswered(const QStringList &capabilities);

    QDBusConnection m_bus;
    // Owns the calls in flight: their answers are dropped with the notifier.
    QObject m_calls;
    // Posts made before the service said whether it reads markup; sent in order once it has.
    std::optional<QList<Post>> m_waiting = QList<Post>();
    bool m_markup = true;
    bool m_available = false;
    bool m_asked = false;
    // The service's id of each message's notification, passed back as replaces_id.
    QHash<QString, uint> m_shown;
    // What each live notification announced: a message id, or empty for a plain text.
    QHash<uint, QString> m_announced;
    ClickHandler m_onClick;
};
