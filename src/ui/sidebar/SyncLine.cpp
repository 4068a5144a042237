/*
 * Derives the footer's status line and dot colour from the store. Two helpers scan sync phases and
 * accounts, and the checks run in a fixed order of precedence.
 */
#include "SyncLine.h"

#include "MailStore.h"
#include "SyncProgress.h"
#include "SyncStatus.h"

#include <algorithm>

namespace SyncLine {

namespace {

using Phase = SyncStatus::Phase;

bool anyPhase(const MailStore &store, std::initializer_list<Phase> phases)
{
    const auto &states = store.syncState();
    return std::any_of(states.cbegin(), states.cend(), [&](const SyncStatus &status) {
        // True when any sync status has one of the given phases; an empty sync state gives false.
        return std::find(phases.begin(), phases.end(), status.phase) != phases.end();
    });
}

bool anyRealAccount(const MailStore &store)
{
    const QList<Account> &accounts = store.accounts();
    // Sample accounts alone never turn an error into amber or into "Can't reach an account".
    return std::any_of(accounts.cbegin(), accounts.cend(), [](const Account &account) { return !account.isDemo; });
}

} // namespace

QColor statusColor(const MailStore &store)
{
    if (anyPhase(store, {Phase::error}) && anyRealAccount(store))
        return QColor(245, 158, 11);
    return QColor(34, 197, 94);
}

QString line(const MailStore &store, double now)
{
    // Checking outranks offline, offline outranks errors, and only then does the newest update
    // time count.
    if (store.syncProgress().checking())
        return u"Checking for mail…"_qs;
    if (anyPhase(store, {Phase::offline}))
        return u"Offline"_qs;
    if (anyRealAccount(store) && anyPhase(store, {Phase::error}))
        return u"Can't reach an account"_qs;
    const auto &updated = store.syncProgress().lastUpdated();
    if (updated.isEmpty())
        return u"Up to date"_qs;
    // The largest time in lastUpdated is the newest.
    return SyncProgress::updatedAgo(*std::max_element(updated.cbegin(), updated.cend()), now);
}

} // namespace SyncLine
