/*
 * Reads and writes the application settings as one JSON object. A single table pairs each stored
 * key with the member it fills, and both directions go through that table. This file defines
 * decoding and encoding only, with no hash, unlike the other record types here. To add a setting,
 * give `AppSettings` the member and list it here; otherwise the setting is neither saved nor
 * loaded.
 */
#include "AppSettings.h"

#include "JsonCodec.h"

namespace {
// Every key is spelled exactly like its member. Renaming a member in code leaves the stored key
// unchanged, while editing a key string changes the stored form, so existing data written under
// the old key no longer matches that entry.
constexpr auto appSettingsFields = std::make_tuple(
    JsonCodec::JsonField{"appearance", &AppSettings::appearance},
    JsonCodec::JsonField{"accentHex", &AppSettings::accentHex},
    JsonCodec::JsonField{"customColours", &AppSettings::customColours},
    JsonCodec::JsonField{"compactMode", &AppSettings::compactMode},
    JsonCodec::JsonField{"sidebarWidth", &AppSettings::sidebarWidth},
    JsonCodec::JsonField{"listWidth", &AppSettings::listWidth},
    JsonCodec::JsonField{"sidebarCollapsed", &AppSettings::sidebarCollapsed},
    JsonCodec::JsonField{"readerHidden", &AppSettings::readerHidden},
    JsonCodec::JsonField{"textSize", &AppSettings::textSize},
    JsonCodec::JsonField{"unreadStyle", &AppSettings::unreadStyle},
    JsonCodec::JsonField{"showAccountInList", &AppSettings::showAccountInList},
    JsonCodec::JsonField{"showRail", &AppSettings::showRail},
    JsonCodec::JsonField{"sidebarAccounts", &AppSettings::sidebarAccounts},
    JsonCodec::JsonField{"layout", &AppSettings::layout},
    JsonCodec::JsonField{"hiddenSmartBoxes", &AppSettings::hiddenSmartBoxes},
    JsonCodec::JsonField{"railShowsContacts", &AppSettings::railShowsContacts},
    JsonCodec::JsonField{"railShowsNotes", &AppSettings::railShowsNotes},
    JsonCodec::JsonField{"railShowsTemplates", &AppSettings::railShowsTemplates},
    JsonCodec::JsonField{"roundedFont", &AppSettings::roundedFont},
    JsonCodec::JsonField{"showLabelsInList", &AppSettings::showLabelsInList},
    JsonCodec::JsonField{"markRead", &AppSettings::markRead},
    JsonCodec::JsonField{"groupConversations", &AppSettings::groupConversations},
    JsonCodec::JsonField{"blockRemoteImages", &AppSettings::blockRemoteImages},
    JsonCodec::JsonField{"pictureMode", &AppSettings::pictureMode},
    JsonCodec::JsonField{"showSenderPhotos", &AppSettings::showSenderPhotos},
    JsonCodec::JsonField{"rememberImageSenders", &AppSettings::rememberImageSenders},
    JsonCodec::JsonField{"askAboutNewSenders", &AppSettings::askAboutNewSenders},
    JsonCodec::JsonField{"translateTo", &AppSettings::translateTo},
    JsonCodec::JsonField{"translateAutomatically", &AppSettings::translateAutomatically},
    JsonCodec::JsonField{"showSnoozedInInbox", &AppSettings::showSnoozedInInbox},
    JsonCodec::JsonField{"laterTodayHours", &AppSettings::laterTodayHours},
    JsonCodec::JsonField{"eveningHour", &AppSettings::eveningHour},
    JsonCodec::JsonField{"morningHour", &AppSettings::morningHour},
    JsonCodec::JsonField{"blockedSenders", &AppSettings::blockedSenders},
    JsonCodec::JsonField{"undoSendSeconds", &AppSettings::undoSendSeconds},
    JsonCodec::JsonField{"sendAndArchive", &AppSettings::sendAndArchive},
    JsonCodec::JsonField{"quickReplyTarget", &AppSettings::quickReplyTarget},
    JsonCodec::JsonField{"quickReplyReturnSends", &AppSettings::quickReplyReturnSends},
    JsonCodec::JsonField{"quickReplyShowsFormatting", &AppSettings::quickReplyShowsFormatting},
    JsonCodec::JsonField{"composeFontSize", &AppSettings::composeFontSize},
    JsonCodec::JsonField{"defaultSignatureID", &AppSettings::defaultSignatureID},
    JsonCodec::JsonField{"smartInbox", &AppSettings::smartInbox},
    JsonCodec::JsonField{"countUnreadIn", &AppSettings::countUnreadIn},
    JsonCodec::JsonField{"senderTabs", &AppSettings::senderTabs},
    JsonCodec::JsonField{"codeRulesVersion", &AppSettings::codeRulesVersion},
    JsonCodec::JsonField{"notifyNewMail", &AppSettings::notifyNewMail},
    JsonCodec::JsonField{"notifyOnlyPrimary", &AppSettings::notifyOnlyPrimary},
    JsonCodec::JsonField{"notchEnabled", &AppSettings::notchEnabled},
    JsonCodec::JsonField{"notchDisplays", &AppSettings::notchDisplays},
    JsonCodec::JsonField{"copyCodesAsTheyArrive", &AppSettings::copyCodesAsTheyArrive},
    JsonCodec::JsonField{"playSound", &AppSettings::playSound},
    JsonCodec::JsonField{"menuBarExtra", &AppSettings::menuBarExtra},
    JsonCodec::JsonField{"aiProvider", &AppSettings::aiProvider},
    JsonCodec::JsonField{"openAIBaseURL", &AppSettings::openAIBaseURL},
    JsonCodec::JsonField{"openAIModel", &AppSettings::openAIModel},
    JsonCodec::JsonField{"anthropicModel", &AppSettings::anthropicModel},
    JsonCodec::JsonField{"geminiModel", &AppSettings::geminiModel},
    JsonCodec::JsonField{"grokModel", &AppSettings::grokModel},
    JsonCodec::JsonField{"customBaseURL", &AppSettings::customBaseURL},
    JsonCodec::JsonField{"customModel", &AppSettings::customModel},
    JsonCodec::JsonField{"cliModels", &AppSettings::cliModels},
    JsonCodec::JsonField{"ollamaURL", &AppSettings::ollamaURL},
    JsonCodec::JsonField{"ollamaModel", &AppSettings::ollamaModel},
    JsonCodec::JsonField{"summaryKind", &AppSettings::summaryKind},
    JsonCodec::JsonField{"summaryInstructions", &AppSettings::summaryInstructions},
    JsonCodec::JsonField{"writingInstructions", &AppSettings::writingInstructions},
    JsonCodec::JsonField{"writeInMyStyle", &AppSettings::writeInMyStyle},
    JsonCodec::JsonField{"shortcutScheme", &AppSettings::shortcutScheme},
    JsonCodec::JsonField{"dictationKey", &AppSettings::dictationKey},
    JsonCodec::JsonField{"lockWithTouchID", &AppSettings::lockWithTouchID},
    JsonCodec::JsonField{"hideFromScreenSharing", &AppSettings::hideFromScreenSharing},
    JsonCodec::JsonField{"checkEveryMinutes", &AppSettings::checkEveryMinutes},
    JsonCodec::JsonField{"keepMonths", &AppSettings::keepMonths},
    JsonCodec::JsonField{"finishedOnboarding", &AppSettings::finishedOnboarding},
    JsonCodec::JsonField{"demoMode", &AppSettings::demoMode});
} // namespace

// Decoding is delegated entirely to the table. "AppSettings" is the type name passed along for the
// message that may be written to `error`.
std::optional<AppSettings> AppSettings::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<AppSettings>(json, appSettingsFields, "AppSettings", error);
}

// Writes the members through the same table that `fromJson` reads, so the two stay in step.
void AppSettings::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, appSettingsFields);
}
