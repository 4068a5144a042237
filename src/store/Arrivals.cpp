// What newly arrived mail sets off: a copied sign-in code, the notch alert, notifications, the code
// list, the Dock badge and the new-mail sound.

#include "Arrivals.h"

#include "BlockList.h"
#include "CodeDetector.h"
#include "UnicodeText.h"

#include <QSet>

#include <algorithm>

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

Arrivals::Arrivals(Outlet outlet) : m_outlet(std::move(outlet)) {}

Arrivals *Arrivals::alive(const Self &self)
{
    const std::shared_ptr<Arrivals *const> held = self.lock();
    return held ? *held : nullptr;
}

void Arrivals::arrived(const QList<MessageSummary> &messages)
{
    const QList<MessageSummary> kept = m_outlet.divertBlocked(messages);
    if (!kept.isEmpty())
        m_outlet.newMail(kept);
    // Also with nothing kept: the code list and the badge follow the mail that moved.
    announce(kept);
}

void Arrivals::announce(const QList<MessageSummary> &messages)
{
    const AppSettings &settings = m_outlet.settings();
    bool copied = false;
    QList<MessageSummary> announced;
    for (const MessageSummary &message : messages) {
        if (BlockList::covers(settings.blockedSenders, UnicodeText::qtLowered(message.from.email)))
            continue;
        if (settings.copyCodesAsTheyArrive && !copied && message.code) {
            copyCode(message, *message.code);
            copied = true;
        }
        if (settings.notifyNewMail
            && (!settings.notifyOnlyPrimary || message.code || m_outlet.tab(message) == InboxCategory::primary))
            announced.append(message);
    }

    if (!settings.notchEnabled) {
        for (const MessageSummary &message : announced.first(std::min<qsizetype>(announced.size(), notificationsPerBatch)))
            post(message);
    } else {
        const double now = m_outlet.clock()->now();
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
        std::optional<QString> waiting;
        if (alerts.isEmpty() && m_outlet.reach == StoreReach::full) {
            for (const MessageSummary &message : std::as_const(fresh)) {
                if (!m_outlet.heldBody(message.id) && CodeDetector::namesCode(message.subject)) {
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
            post(message);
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
            waitForBody(m_self, *waiting, !copied);
        }
    }

    m_outlet.refresh();
    if (settings.playSound && !announced.isEmpty() && m_alerts)
        m_alerts->playNewMailSound();
}

void Arrivals::copyCode(const MessageSummary &message, const QString &code)
{
    if (m_alerts)
        m_alerts->copyToClipboard(code);
    m_outlet.log(ActivityItem::Kind::code, u"Copied "_qs + message.from.display() + u"'s code"_qs, code);
}

void Arrivals::post(const MessageSummary &message, const std::optional<QString> &headline)
{
    if (m_alerts)
        m_alerts->post(message, headline);
}

std::optional<QString> Arrivals::bodyText(const QString &id) const
{
    const MessageBody *held = m_outlet.heldBody(id);
    // The stand-in body of a failed download holds no text of the message.
    if (!held || held->loadError.value_or(false))
        return std::nullopt;
    return held->text;
}

QCoro::Task<void> Arrivals::fetchBody(Self self, QString id)
{
    Arrivals *arrivals = alive(self);
    if (!arrivals)
        co_return;
    auto fetching = arrivals->m_outlet.ensureBody(id);
    co_await fetching;
}

QCoro::Task<void> Arrivals::waitForBody(Self self, QString id, bool copy)
{
    Arrivals *arrivals = alive(self);
    if (!arrivals)
        co_return;
    const std::shared_ptr<StoreClock> clock = arrivals->m_outlet.clock();
    fetchBody(self, id);
    const double deadline = clock->now() + notchBodyWait;
    // A failed download leaves the error body, which ends the wait as well.
    while ((arrivals = alive(self)) && arrivals->m_outlet.messages().contains(id) && !arrivals->m_outlet.heldBody(id)
           && clock->now() < deadline) {
        auto pause = clock->sleep(notchBodyPoll);
        co_await pause;
    }
    if (arrivals)
        arrivals->finishBodyCheck(id, copy);
}

void Arrivals::finishBodyCheck(const QString &id, bool copy)
{
    const MessageTable &messages = m_outlet.messages();
    const auto found = messages.constFind(id);
    const AppSettings &settings = m_outlet.settings();
    // Read, moved or deleted meanwhile, or announcements switched off: nothing to say any more.
    if (found == messages.cend() || found->seen || !settings.notifyNewMail)
        return;
    const MessageSummary message = *found;
    if (settings.notchEnabled && m_outlet.clock()->now() - message.date < notchFreshness) {
        if (std::optional<NotchAlert> alert = NotchAlert::make(message, bodyText(id))) {
            if (copy && settings.copyCodesAsTheyArrive)
                copyCode(message, alert->code);
            m_notch.show(*alert, std::nullopt);
            return;
        }
    }
    post(message);
}
