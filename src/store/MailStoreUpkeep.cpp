// The store's upkeep: the rules are Upkeep's; here they are carried out on the store.

#include "MailStore.h"
#include "Persistence.h"

#include "TestModes.h"
#include "Timestamp.h"

void MailStore::rebuildCodes()
{
    setSignInCodes(Upkeep::codes(upkeepSource(), Timestamp::now()));
}

void MailStore::recheckCodes()
{
    if (!Upkeep::codesOutdated(m_settings.codeRulesVersion))
        return;
    const QList<MessageSummary> changed = Upkeep::recheckedCodes(m_messages);
    for (const MessageSummary &message : changed)
        setMessage(message);
    changeSettings([](AppSettings &settings) { settings.codeRulesVersion = Upkeep::codeRulesVersion; });
    if (!changed.isEmpty())
        ++m_dataRev;
    if (!TestModes::any())
        scheduleSave();
}

double MailStore::keepCutoff() const
{
    return Upkeep::keepCutoff(m_settings.keepMonths, QDateTime::currentDateTime());
}

bool MailStore::keptOnDevice(const MessageSummary &message, double cutoff)
{
    return Upkeep::keptOnDevice(message, cutoff, role(message));
}

void MailStore::pruneOldDownloads()
{
    if (TestModes::any())
        return;
    const QList<QString> prune = Upkeep::prunable(upkeepSource(), keepCutoff());
    for (const QString &id : prune) {
        if (bodies().contains(id))
            m_messageBodies.remove(id);
    }
    m_persistence->removeDownloads(prune);
}

Upkeep::Source MailStore::upkeepSource() const
{
    return {m_messages, [this](const MessageSummary &message) { return role(message); },
            [this](QStringView id) { return account(id); }};
}
