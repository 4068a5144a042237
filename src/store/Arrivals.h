#pragma once

#include "MailAlerts.h"
#include "NotchController.h"
#include "StoreClock.h"
#include "StoreReach.h"

#include "ActivityItem.h"
#include "AppSettings.h"
#include "InboxCategory.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What newly arrived mail sets off: blocked senders' mail out of the way, the newest code copied when
// asked, a sign-in code under the notch, notifications for the rest, then the code list, the badge and
// the new-mail sound.
//
// Invariants:
// - mail of a blocked sender is never announced, copied or shown;
// - at most one code is copied per batch, the newest, and only when the user asked for it;
// - a batch posts at most three notifications; a message shown under the notch gets none;
// - only an unseen code younger than a quarter of an hour is shown under the notch, the newest of the
//   batch, the others counted in its headline;
// - a fresh message whose subject names a code while its body is not at hand is announced once, when its
//   body comes or after a short wait without it; read, gone or announcements switched off by then, it is
//   not announced at all;
// - a wait that ends after the part is gone announces nothing;
// - nothing reaches the desktop without an alerts sink installed.
class Arrivals {
public:
    // What arrival reaches outside itself; the store implements it.
    struct Outlet {
        std::function<const AppSettings &()> settings;
        std::function<std::shared_ptr<StoreClock>()> clock;
        std::function<const MessageTable &()> messages;
        // The body held in memory, a failed download's included; none when none is.
        std::function<const MessageBody *(const QString &id)> heldBody;
        // The body from memory, disk or the account's engine; none when it could not be had.
        std::function<QCoro::Task<std::optional<MessageBody>>(const QString &id)> ensureBody;
        std::function<InboxCategory(const MessageSummary &message)> tab;
        // Moves newly arrived mail of blocked senders to Spam; gives the rest.
        std::function<QList<MessageSummary>(const QList<MessageSummary> &arrived)> divertBlocked;
        // Tells the application of new mail kept, newest first, never empty.
        std::function<void(const QList<MessageSummary> &kept)> newMail;
        std::function<void(ActivityItem::Kind kind, const QString &title, const QString &detail)> log;
        // After a batch is announced: the code list and the badge follow the mail.
        std::function<void()> refresh;
        // A sealed store (the console checks) never waits for a download.
        StoreReach reach;
    };

    explicit Arrivals(Outlet outlet);
    Arrivals(const Arrivals &) = delete;
    Arrivals &operator=(const Arrivals &) = delete;

    // Where notifications, the new-mail sound and copied codes go; none installed drops them.
    void setAlerts(std::shared_ptr<MailAlerts> alerts) { m_alerts = std::move(alerts); }
    NotchController &notch() { return m_notch; }
    const NotchController &notch() const { return m_notch; }

    // Newly arrived inbox mail, newest first, never empty: blocked senders' mail is diverted, the rest
    // told to the application and announced.
    void arrived(const QList<MessageSummary> &messages);
    // What new mail (newest first) sets off once blocked senders' mail is out of the way.
    void announce(const QList<MessageSummary> &messages);
    // One notification for the message; `headline` takes the sender's place as its title.
    void post(const MessageSummary &message, const std::optional<QString> &headline = std::nullopt);

private:
    using Self = std::weak_ptr<Arrivals *const>;

    static Arrivals *alive(const Self &self);
    void copyCode(const MessageSummary &message, const QString &code);
    // Waits a short while for the body of a fresh message whose subject speaks of a code, then shows
    // its code under the notch or, without one, posts its notification.
    static QCoro::Task<void> waitForBody(Self self, QString id, bool copy);
    static QCoro::Task<void> fetchBody(Self self, QString id);
    void finishBodyCheck(const QString &id, bool copy);
    std::optional<QString> bodyText(const QString &id) const;

    Outlet m_outlet;
    std::shared_ptr<MailAlerts> m_alerts;
    NotchController m_notch;
    // Lets a wait for a body that ends after the part is gone find it gone.
    std::shared_ptr<Arrivals *const> m_self = std::make_shared<Arrivals *const>(this);
};
