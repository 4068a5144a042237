/*
 * Builds one status line per account, in store order, from the account's sync phase and its
 * last-update time. The dot and the text are chosen separately. The dot follows the phase alone.
 * The text first checks whether the account is a sample, then the phase, then whether an update
 * was ever recorded.
 */
#include "ServiceStatus.h"

#include "MailStore.h"
#include "SyncStatus.h"
#include "Timestamp.h"

namespace ServiceStatus {

QList<Line> lines(const MailStore &store, const QLocale &locale)
{
    using Phase = SyncStatus::Phase;
    const QColor green(34, 197, 94);
    const QColor blue(63, 134, 247);
    const QColor amber(245, 158, 11);
    QList<Line> result;
    for (const Account &account : store.accounts()) {
        Line line{account.id, account.name, rawValue(account.provider), {}, green};
        const auto state = store.syncState().constFind(account.id);
        // An account with no sync entry has no phase, so none of the phase cases below match it.
        const std::optional<Phase> phase = state == store.syncState().cend() ? std::nullopt : std::optional(state->phase);
        // The dot reads the sync state alone; sample accounts have none and stay green.
        if (phase == Phase::connecting || phase == Phase::syncing)
            line.dot = blue;
        else if (phase == Phase::error)
            line.dot = amber;

        if (account.isDemo) {
            line.text = u"Sample mail, nothing is fetched"_qs;
        } else if (phase == Phase::connecting) {
            line.text = u"Connecting to "_qs + account.imap.host + u"…"_qs;
        } else if (phase == Phase::syncing) {
            line.text = u"Checking for mail…"_qs;
        } else if (phase == Phase::error) {
            // `state` is read only here, where an error phase proves the entry exists; an error
            // without a message reads "Not answering".
            line.text = state->message.value_or(u"Not answering"_qs);
        } else if (phase == Phase::offline) {
            line.text = u"Offline"_qs;
        } else if (const auto updated = store.syncProgress().lastUpdated().constFind(account.id);
                   updated != store.syncProgress().lastUpdated().cend()) {
            // A recorded update shows its time of day in the locale's short format, for example
            // "Up to date · 14:05"; an account never updated falls through to "Waiting".
            line.text = u"Up to date · "_qs + locale.toString(Timestamp::toDateTime(*updated).time(), QLocale::ShortFormat);
        } else {
            line.text = u"Waiting"_qs;
        }
        result.append(line);
    }
    return result;
}

} // namespace ServiceStatus
