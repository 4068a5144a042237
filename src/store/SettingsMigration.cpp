/*
 * Moves an address kept in the OpenAI base URL into the Custom AI fields when it is not the
 * default, keeping any custom values already set, then resets the OpenAI address.
 */
#include "SettingsMigration.h"

namespace SettingsMigration {

bool moveOldCustomAddress(AppSettings &settings)
{
    const QString defaultAddress = AppSettings().openAIBaseURL;
    QStringView address(settings.openAIBaseURL);
    while (!address.isEmpty() && (address.front() == u'/' || address.front() == u' '))
        address = address.mid(1);
    while (!address.isEmpty() && (address.back() == u'/' || address.back() == u' '))
        address.chop(1);
    // An empty address or one matching the default once trimmed and lower-cased changes nothing,
    // so a second call returns false.
    if (address.isEmpty() || address.toString().toLower() == defaultAddress)
        return false;
    if (settings.customBaseURL.isEmpty())
        settings.customBaseURL = address.toString();
    if (settings.customModel.isEmpty())
        settings.customModel = settings.openAIModel;
    settings.openAIBaseURL = defaultAddress;
    if (settings.aiProvider == AIProvider::openAI)
        settings.aiProvider = AIProvider::custom;
    return true;
}

} // namespace SettingsMigration
