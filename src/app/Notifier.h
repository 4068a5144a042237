#pragma once

#include "MailStore.h"
#include "MessageSummary.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// Local notifications through the freedesktop Notifications service on the session bus. Posting
// never waits for the service, and a desktop without one (no daemon, no bus) gets nothing and
// reports nothing.
class Notifier {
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
    // Services that speak body markup read a subset of HTML: mail text must stay text.
    static QString plainBody(const QString &text);

    explicit Notifier(QDBusConnection bus);

    // One message; a second post for the same message takes the place of the first notification.
    void post(const MessageSummary &message, const MailStore &store, const std::optional<QString> &headline = std::nullopt);
    // A plain notification of its own.
    void postText(const QString &title, const QString &body);
    // The service's id of the message's notification, once the service has answered its post.
    std::optional<uint> shown(const QString &messageID) const;

private:
    // Notify; the id the service gives back is kept under `messageID` when one is given.
    void notify(const QString &summary, const QString &body, const QString &messageID);

    QDBusConnection m_bus;
    // Owns the calls in flight: their answers are dropped with the notifier.
    QObject m_calls;
    // The service's id of each message's notification, passed back as replaces_id.
    QHash<QString, uint> m_shown;
};
