// What newly arrived mail sets off: a copied sign-in code, the notch alert, notifications, the code
// list, the Dock badge and the new-mail sound.

#include "CodeDetector.h"
#include "MailStore.h"
#include "TestModes.h"

namespace {

// Only a code this recent (seconds) is worth the notch: an older one has most likely been used.
constexpr double notchFreshness = 900;
// Notifications per batch: a burst of mail after a long sleep must not bury the desktop.
constexpr int notificationsPerBatch = 3;
// How long (seconds) a message whose subject names a code waits for its body before it is announced
// without one, and how often the wait looks.
constexpr double notchBodyWait = 2.5;
constexpr double notchBodyPoll = 0.08;

} // namespace

void MailStore::announceArrivals(const QList<MessageSummary> &messages)
{
    MatchContext blocking;
    blocking.blocked = m_settings.blockedSenders;
    bool copied = false;
    QList<MessageSummary> announced;
    for (const MessageSummary &message : messages) {
        if (blocking.isBlocked(message.from.email))
            continue;
        if (m_settings.copyCodesAsTheyArrive && !copied && message.code) {
            copyCode(message, *message.code);
            copied = true;
        }
        if (m_settings.notifyNewMail
            && (!m_settings.notifyOnlyPrimary || message.code || tab(message) == InboxCategory::primary))
            announced.append(message);
    }

    if (!m_settings.notchEnabled) {
        for (const MessageSummary &message : announced.first(std::min<qsizetype>(announced.size(), notificationsPerBatch)))
            postNotification(message);
    } else {
        const double now = m_clock->now();
        QList<MessageSummary> fresh;
        for (const MessageSummary &message : std::as_const(announced)) {
            // Mail dated ahead of the clock counts as fresh.
            if (!message.seen && now - message.date < notchFreshness)
                fresh.append(message);
        }
        QList<NotchAlert> alerts;
        for (const MessageSummary &message : std::as_const(fresh)) {
            if (std::optional<NotchAlert> alert = NotchAlert::make(message, bodyText(message.id)))
                alerts.append(std::move(*alert));
        }
        // The console checks never wait for a download.
        std::optional<QString> waiting;
        if (alerts.isEmpty() && !TestModes::any()) {
            for (const MessageSummary &message : std::as_const(fresh)) {
                if (!bodies().contains(message.id) && CodeDetector::namesCode(message.subject)) {
                    waiting = message.id;
                    break;
                }
            }
        }
        QSet<QString> alerted;
        for (const NotchAlert &alert : std::as_const(alerts))
            alerted.insert(alert.message.id);
        int posted = 0;
        for (const MessageSummary &message : std::as_const(announced)) {
            if (posted == notificationsPerBatch)
                break;
            if (alerted.contains(message.id) || message.id == waiting)
                continue;
            postNotification(message);
            ++posted;
        }
        if (!alerts.isEmpty()) {
            // The newest code is shown; the others are only counted.
            std::optional<QString> headline;
            if (alerts.size() > 1)
                headline = alerts.first().message.from.display() + u" · +"_qs + QString::number(alerts.size() - 1)
                           + u" more"_qs;
            m_notch.show(alerts.first(), headline);
        } else if (waiting) {
            checkBodyForNotchCode(QPointer<MailStore>(this), *waiting, !copied);
        }
    }

    rebuildCodes();
    updateDockBadge();
    if (m_settings.playSound && !announced.isEmpty() && m_alerts)
        m_alerts->playNewMailSound();
}

void MailStore::copyCode(const MessageSummary &message, const QString &code)
{
    if (m_alerts)
        m_alerts->copyToClipboard(code);
    log(ActivityItem::Kind::code, u"Copied "_qs + message.from.display() + u"'s code"_qs, code);
}

void MailStore::postNotification(const MessageSummary &message, const std::optional<QString> &headline)
{
    if (m_alerts)
        m_alerts->post(message, headline);
}

std::optional<QString> MailStore::bodyText(const QString &id) const
{
    const auto found = bodies().constFind(id);
    // The stand-in body of a failed download holds no text of the message.
    if (found == bodies().cend() || found->loadError.value_or(false))
        return std::nullopt;
    return found->text;
}

QCoro::Task<void> MailStore::fetchBodyFor(QPointer<MailStore> store, QString id)
{
    co_await store->ensureBody(id);
}

QCoro::Task<void> MailStore::checkBodyForNotchCode(QPointer<MailStore> store, QString id, bool copy)
{
    if (!store)
        co_return;
    const std::shared_ptr<StoreClock> clock = store->m_clock;
    fetchBodyFor(store, id);
    const double deadline = clock->now() + notchBodyWait;
    // A failed download leaves the error body, which ends the wait as well.
    while (store && store->m_messages.contains(id) && !store->bodies().contains(id) && clock->now() < deadline) {
        auto pause = clock->sleep(notchBodyPoll);
        co_await pause;
    }
    if (store)
        store->finishBodyCheck(id, copy);
}

void MailStore::finishBodyCheck(const QString &id, bool copy)
{
    const auto found = m_messages.constFind(id);
    // Read, moved or deleted meanwhile, or announcements switched off: nothing to say any more.
    if (found == m_messages.cend() || found->seen || !m_settings.notifyNewMail)
        return;
    const MessageSummary message = *found;
    if (m_settings.notchEnabled && m_clock->now() - message.date < notchFreshness) {
        if (std::optional<NotchAlert> alert = NotchAlert::make(message, bodyText(id))) {
            if (copy && m_settings.copyCodesAsTheyArrive)
                copyCode(message, alert->code);
            m_notch.show(*alert, std::nullopt);
            return;
        }
    }
    postNotification(message);
}
