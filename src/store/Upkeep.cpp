/*
 * Keeps the sign-in codes menu, finds stored codes afresh when the code rules move on, and drops
 * the downloads of old mail. The static functions hold the rules and take everything they read as
 * arguments, so a prune can run them on a worker. The member functions feed them from the Source
 * and carry results back through the Outlet. A prune judges copies on a worker, then judges each
 * message again against the live table on the owner's thread before anything is dropped.
 */
#include "Upkeep.h"

#include "Assigned.h"
#include "CodeDetector.h"
#include "Timestamp.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Codes are for signing in now; a day-old one is of no use in the menu.
constexpr double codeAge = 86'400;
// The menu's cap: after the newest-first sort, only the first ten candidates become entries.
constexpr qsizetype maxCodes = 10;
// A thousand years, past any mail's date; the setting is a 64-bit number and the month arithmetic an int.
constexpr std::int64_t mostKeptMonths = 12000;

} // namespace

Upkeep::Upkeep(Source source, Outlet outlet) : m_source(std::move(source)), m_outlet(std::move(outlet)) {}

void Upkeep::setSignInCodes(QList<SignInCode> value)
{
    // codesChanged follows only when assigned reports a change.
    if (assigned(m_signInCodes, std::move(value)))
        m_outlet.codesChanged();
}

void Upkeep::rebuildCodes()
{
    setSignInCodes(codes(m_source, Timestamp::now()));
}

void Upkeep::recheckCodes()
{
    // Example: a stored version of 1 is below codeRulesVersion (2) and runs the pass; a stored 2
    // returns here.
    if (!codesOutdated(m_source.settings.codeRulesVersion))
        return;
    const QList<MessageSummary> changed = recheckedCodes(m_source.messages);
    for (const MessageSummary &message : changed)
        m_outlet.setMessage(message);
    // The version is written even when no code changed, so the next start skips the pass.
    m_outlet.changeSettings([](AppSettings &settings) { settings.codeRulesVersion = codeRulesVersion; });
    if (!changed.isEmpty())
        m_outlet.dataChanged();
    // Any reach other than full leaves the save to others.
    if (m_source.reach == StoreReach::full)
        m_outlet.save();
}

double Upkeep::keepCutoff() const
{
    return keepCutoff(m_source.settings.keepMonths, QDateTime::currentDateTime());
}

bool Upkeep::keptOnDevice(const MessageSummary &message, double cutoff) const
{
    return keptOnDevice(message, cutoff, m_source.role(message));
}

void Upkeep::pruneOldDownloads()
{
    if (m_source.reach == StoreReach::sealed)
        return;
    // A pass over every message: at start it would hold the first rows back.
    const double cutoff = keepCutoff();
    // The init-captures copy the message table and the holdings, so the worker never reads the
    // live table.
    QtConcurrent::run([messages = m_source.messages, holdings = m_source.holdings(), cutoff] {
        return prunable(messages, holdings, cutoff);
    }).then(&m_pruned, [this, cutoff](const QList<QString> &found) {
        // Mail flagged, labelled or gone meanwhile keeps what it has.
        QList<QString> ids;
        // The worker judged a copy that may be stale, so each id is looked up again and judged
        // anew.
        for (const QString &id : found) {
            const auto message = m_source.messages.constFind(id);
            if (message != m_source.messages.cend() && !keptOnDevice(*message, cutoff))
                ids.append(id);
        }
        // Called even when ids is empty.
        m_outlet.dropDownloads(ids);
    });
}

QList<SignInCode> Upkeep::codes(const Source &source, double now)
{
    // Example: now 1,000,000 gives cutoff 913,600; a message dated exactly 913,600 is left out
    // because the test is strict.
    const double cutoff = now - codeAge;
    QList<const MessageSummary *> candidates;
    for (const MessageSummary &message : source.messages) {
        if ((message.code || message.magicLink) && message.date > cutoff && source.role(message) != FolderRole::trash)
            candidates.append(&message);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const MessageSummary *a, const MessageSummary *b) { return a->date > b->date; });

    QList<SignInCode> codes;
    // first() takes at most size elements, so the min keeps a table with fewer than ten candidates
    // in range.
    for (const MessageSummary *message : candidates.first(std::min(candidates.size(), maxCodes))) {
        SignInCode code;
        code.messageID = message->id;
        if (!message->from.name.isEmpty()) {
            code.sender = message->from.name;
        } else {
            // With no display name, the part before the @ names the sender: "ann@host" gives
            // "ann". SkipEmptyParts makes "@host" give "host", and an empty address falls back to
            // itself.
            const QStringList pieces = message->from.email.split(u'@', Qt::SkipEmptyParts);
            code.sender = pieces.isEmpty() ? message->from.email : pieces.first();
        }
        code.code = message->code;
        code.link = message->magicLink;
        code.date = message->date;
        codes.append(std::move(code));
    }
    return codes;
}

QList<MessageSummary> Upkeep::recheckedCodes(const MessageTable &messages)
{
    QList<MessageSummary> changed;
    for (const MessageSummary &message : messages) {
        // Only messages that already hold a code are checked; this pass never gives a code to mail
        // without one.
        if (!message.code)
            continue;
        const std::optional<QString> found = CodeDetector::code(message.subject, message.preview, false);
        // The optionals are equal when both are empty or hold the same text. A code the rules no
        // longer find turns into an empty one below.
        if (found == message.code)
            continue;
        MessageSummary updated = message;
        updated.code = found;
        changed.append(std::move(updated));
    }
    return changed;
}

double Upkeep::keepCutoff(std::int64_t keepMonths, const QDateTime &now)
{
    // Example: 6 stays 6; 0, 1 or a negative value becomes 1; 50,000 becomes 12,000. The clamp
    // keeps the int cast in range.
    const int months = keepMonths >= 2 ? int(std::min(keepMonths, mostKeptMonths)) : 1;
    const QDateTime cutoff = now.addMonths(-months);
    // If addMonths gives an invalid date, -1e300 lies below every message date, so nothing is
    // pruned by age.
    return cutoff.isValid() ? Timestamp::fromDateTime(cutoff) : -1e300;
}

bool Upkeep::keptOnDevice(const MessageSummary &message, double cutoff, FolderRole role)
{
    // Any one of these conditions is enough to keep the download.
    return message.date >= cutoff || message.flagged || message.pinned || message.snoozedUntil
        || !message.labelIDs.isEmpty() || role == FolderRole::drafts;
}

QList<QString> Upkeep::prunable(const MessageTable &messages, const Holdings &holdings, double cutoff)
{
    QList<QString> prune;
    for (const MessageSummary &message : messages) {
        // Mail whose account is not in realAccounts, whether the sample mailbox's or an unknown
        // account's, is never listed.
        if (holdings.realAccounts.contains(message.accountID) && !keptOnDevice(message, cutoff, holdings.role(message)))
            prune.append(message.id);
    }
    return prune;
}
