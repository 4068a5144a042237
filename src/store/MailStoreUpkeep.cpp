#include "MailStore.h"

#include "CodeDetector.h"
#include "TestModes.h"
#include "Timestamp.h"

#include <algorithm>

namespace {

// Codes are for signing in now; a day-old one is of no use in the menu.
constexpr double codeAge = 86'400;
constexpr qsizetype maxCodes = 10;
// The version of the code rules the stored codes were last found with.
constexpr std::int64_t codeRulesVersion = 2;

} // namespace

void MailStore::rebuildCodes()
{
    const double cutoff = Timestamp::now() - codeAge;
    QList<const MessageSummary *> candidates;
    for (const MessageSummary &message : std::as_const(m_messages)) {
        if ((message.code || message.magicLink) && message.date > cutoff && role(message) != FolderRole::trash)
            candidates.append(&message);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const MessageSummary *a, const MessageSummary *b) { return a->date > b->date; });

    QList<SignInCode> codes;
    for (const MessageSummary *message : candidates.first(std::min(candidates.size(), maxCodes))) {
        SignInCode code;
        code.messageID = message->id;
        if (!message->from.name.isEmpty()) {
            code.sender = message->from.name;
        } else {
            const QStringList pieces = message->from.email.split(u'@', Qt::SkipEmptyParts);
            code.sender = pieces.isEmpty() ? message->from.email : pieces.first();
        }
        code.code = message->code;
        code.link = message->magicLink;
        code.date = message->date;
        codes.append(std::move(code));
    }
    setSignInCodes(std::move(codes));
}

void MailStore::recheckCodes()
{
    if (m_settings.codeRulesVersion > 1)
        return;
    bool changedAny = false;
    const QHash<QString, MessageSummary> snapshot = m_messages;
    for (const MessageSummary &message : snapshot) {
        if (!message.code)
            continue;
        const std::optional<QString> found = CodeDetector::code(message.subject, message.preview, false);
        if (found == message.code)
            continue;
        MessageSummary updated = message;
        updated.code = found;
        setMessage(updated);
        changedAny = true;
    }
    changeSettings([](AppSettings &settings) { settings.codeRulesVersion = codeRulesVersion; });
    if (changedAny)
        ++m_dataRev;
    if (!TestModes::any())
        scheduleSave();
}

double MailStore::keepCutoff() const
{
    const int months = m_settings.keepMonths >= 2 ? int(std::min<std::int64_t>(m_settings.keepMonths, 12000)) : 1;
    const QDateTime cutoff = QDateTime::currentDateTime().addMonths(-months);
    return cutoff.isValid() ? Timestamp::fromDateTime(cutoff) : -1e300;
}

bool MailStore::keptOnDevice(const MessageSummary &message, double cutoff)
{
    return message.date >= cutoff || message.flagged || message.pinned || message.snoozedUntil
        || !message.labelIDs.isEmpty() || role(message) == FolderRole::drafts;
}

void MailStore::pruneOldDownloads()
{
    if (TestModes::any())
        return;
    const double cutoff = keepCutoff();
    QList<QString> prune;
    for (const MessageSummary &message : std::as_const(m_messages)) {
        const Account *owner = account(message.accountID);
        if (!owner || owner->isDemo)
            continue;
        if (!keptOnDevice(message, cutoff))
            prune.append(message.id);
    }
    for (const QString &id : prune) {
        if (m_bodies.contains(id))
            removeBody(id);
    }
    m_persistence->removeDownloads(prune);
}
