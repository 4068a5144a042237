/*
 * Debounces store saves on one single-shot timer and gathers which accounts changed since the last
 * save. schedule starts or restarts the timer, noteChanged and noteWholeTable fill m_unsaved, and
 * begin stops the timer and hands m_unsaved to the save. writeFailed reports through the outlet at
 * most once.
 */
#include "SaveScheduler.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

SaveScheduler::SaveScheduler(Outlet outlet)
    : m_outlet(std::move(outlet))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { m_outlet.save(); });
}

QList<QString> SaveScheduler::Unsaved::among(QList<QString> candidates) const
{
    if (!wholeTable)
        candidates.removeIf([this](const QString &accountID) { return !accounts.contains(accountID); });
    return candidates;
}

void SaveScheduler::schedule()
{
    if (!m_timer.isActive())
        m_burst = m_outlet.clock();
    // Example: a first call at 1000 sets m_burst; a later call at 3500 gives 3000 - 2500 = 500, so
    // the save still comes at 4000, while a call at 1100 gets the full 600.
    m_timer.start(int(std::clamp<qint64>(maxWaitMs - (m_outlet.clock() - m_burst), 0, delayMs)));
}

void SaveScheduler::noteChanged(const MessageSummary *before, const MessageSummary *after)
{
    if (m_unsaved.wholeTable)
        return;
    if (after)
        m_unsaved.accounts.insert(after->accountID);
    // When both messages share an account, that account was already added above.
    if (before && (!after || before->accountID != after->accountID))
        m_unsaved.accounts.insert(before->accountID);
}

void SaveScheduler::noteWholeTable()
{
    m_unsaved.wholeTable = true;
    m_unsaved.accounts.clear();
}

SaveScheduler::Unsaved SaveScheduler::begin()
{
    m_timer.stop();
    return std::exchange(m_unsaved, {});
}

void SaveScheduler::writeFailed(const QString &path, const QString &error, int failures)
{
    // One failed write may be a passing hiccup; a second one in a run is worth telling the user once.
    if (failures < 2 || m_reportedWriteTrouble)
        return;
    m_reportedWriteTrouble = true;
    m_outlet.report(u"Couldn't save your mail"_qs, u"Writing %1 failed: %2"_qs.arg(QFileInfo(path).fileName(), error));
}
