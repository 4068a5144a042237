#include "AIKeyring.h"

#include "Keychain.h"
#include "TestModes.h"
#include "UnicodeText.h"

namespace {

const QString openAIAccount = u"ai:openai"_qs;
const QString customAccount = u"ai:custom"_qs;

QCoro::Task<std::optional<QString>> trimmedKey(QString account)
{
    std::optional<QString> key = co_await Keychain::get(account, Keychain::appService(), true);
    if (!key)
        co_return std::nullopt;
    QString trimmed = UnicodeText::trimmed(*key);
    if (trimmed.isEmpty())
        co_return std::nullopt;
    co_return trimmed;
}

} // namespace

AIKeyring &AIKeyring::shared()
{
    static AIKeyring instance;
    return instance;
}

QCoro::Task<> AIKeyring::moveOldKeyToCustom()
{
    if (TestModes::any())
        co_return;
    const std::optional<QString> old = co_await trimmedKey(openAIAccount);
    if (!old)
        co_return;
    const std::optional<QString> custom = co_await trimmedKey(customAccount);
    if (!custom)
        co_await Keychain::set(*old, customAccount, Keychain::appService());
    const std::optional<QString> moved = co_await trimmedKey(customAccount);
    if (moved == old)
        co_await Keychain::remove(openAIAccount, Keychain::appService());
}
