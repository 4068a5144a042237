/*
 * Keeps each account's sync status and last-update time, and the accounts needing sign-in. Every
 * setter tells the outlet which field changed. The per-account setters skip the call when the
 * value is unchanged. From this state it answers whether any pass is connecting or syncing and
 * builds the sidebar's update line.
 */
#include "SyncProgress.h"

#include "Assigned.h"
#include "Timestamp.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {

bool underWay(const SyncStatus &status)
{
    return status.phase == SyncStatus::Phase::connecting || status.phase == SyncStatus::Phase::syncing;
}

} // namespace

SyncProgress::SyncProgress(Source source, Outlet outlet) : m_source(std::move(source)), m_outlet(std::move(outlet)) {}

void SyncProgress::setAccountsNeedingSignIn(QSet<QString> value)
{
    assignAndTell(m_outlet.changed, Field::accountsNeedingSignIn, m_accountsNeedingSignIn, std::move(value));
}

void SyncProgress::setSyncState(QHash<QString, SyncStatus> value)
{
    assignAndTell(m_outlet.changed, Field::syncState, m_syncState, std::move(value));
}

void SyncProgress::setLastUpdated(QHash<QString, double> value)
{
    assignAndTell(m_outlet.changed, Field::lastUpdated, m_lastUpdated, std::move(value));
}

template<typename T>
void SyncProgress::put(Field field, QHash<QString, T> &entries, const QString &accountID, T value)
{
    const auto found = entries.constFind(accountID);
    // An equal value triggers no change notice, so repeated identical reports cause no redraw.
    if (found != entries.cend() && *found == value)
        return;
    entries.insert(accountID, std::move(value));
    m_outlet.changed(field);
}

void SyncProgress::setStatus(const QString &accountID, SyncStatus status)
{
    put(Field::syncState, m_syncState, accountID, std::move(status));
}

void SyncProgress::setUpdated(const QString &accountID, double time)
{
    put(Field::lastUpdated, m_lastUpdated, accountID, time);
}

bool SyncProgress::checking() const
{
    return std::any_of(m_syncState.cbegin(), m_syncState.cend(), underWay);
}

bool SyncProgress::checking(const QString &accountID) const
{
    return underWay(m_syncState.value(accountID));
}

QString SyncProgress::updatedText(double now) const
{
    // Precedence: a running pass, then an error message, then the time of the latest update.
    if (checking())
        return u"Checking for mail…"_qs;
    // Only the first error status found is looked at. Its message shows only when the status has
    // one and at least one account is not a sample account; otherwise the loop stops and the time
    // is shown.
    for (const SyncStatus &status : m_syncState) {
        if (status.phase != SyncStatus::Phase::error)
            continue;
        const QList<Account> &accounts = m_source.accounts();
        const bool anyReal = std::any_of(accounts.cbegin(), accounts.cend(),
                                         [](const Account &each) { return !each.isDemo; });
        if (status.message && anyReal)
            return *status.message;
        break;
    }
    // With no recorded update the latest time is now, which reads as updated just now.
    double latest = now;
    if (!m_lastUpdated.isEmpty())
        latest = *std::max_element(m_lastUpdated.cbegin(), m_lastUpdated.cend());
    return updatedAgo(latest, now);
}

QString SyncProgress::updatedAgo(double latest, double now)
{
    // For example, 150 seconds gives 2 min ago. At 3600 seconds or more the local time of day is
    // shown. A latest time in the future gives a negative value and reads as just now.
    const double elapsed = now - latest;
    if (elapsed < 60)
        return u"Updated just now"_qs;
    if (elapsed < 3600)
        return u"Updated "_qs + QString::number(std::int64_t(elapsed / 60)) + u" min ago"_qs;
    return u"Updated at "_qs + QLocale().toString(Timestamp::toDateTime(latest).time(), QLocale::ShortFormat);
}
