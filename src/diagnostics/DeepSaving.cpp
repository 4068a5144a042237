/*
 * Checks that settings survive a save-and-load round trip through JsonCodec and that
 * TolerantDecoder recovers from a save it cannot read as written. saving() encodes a changed
 * AppSettings and decodes it back. It then parses the same bytes into a rapidjson document,
 * removes two keys and puts an unknown string in a third. TolerantDecoder::repair rebuilds
 * settings from that document against a default AppSettings, and the results are reported through
 * header and check.
 */
#include "DeepTest.h"

#include "AppSettings.h"
#include "JsonCodec.h"
#include "TolerantDecoder.h"

// Kept in one place so the value written here is the one the repaired settings are compared
// against.
QString DeepTest::savedBlockedDomain()
{
    return u"@blocked-sender.example"_qs;
}

// Settings written by this version come back whole; settings of an older version (keys missing, a
// value this version does not know) still load without losing their other values.
void DeepTest::saving()
{
    header(u"\nSaved settings"_qs);

    // The repaired check expects appearance, undoSendSeconds and blockedSenders to keep these
    // values, so they must stay as set here.
    AppSettings changed;
    changed.appearance = AppearanceMode::dark;
    changed.layout = MailLayout::wide;
    changed.hiddenSmartBoxes = {SmartBox::promotions, SmartBox::codes};
    changed.sidebarAccounts = SidebarAccountsStyle::underAllInboxes;
    changed.undoSendSeconds = 30;
    changed.countUnreadIn = {InboxCategory::primary, InboxCategory::updates};
    changed.blockedSenders = {savedBlockedDomain()};
    changed.showRail = false;

    // If encoding fails, decoded stays empty and the round-trip check fails instead of
    // dereferencing nothing.
    const std::optional<QByteArray> encoded = JsonCodec::encode(changed);
    const std::optional<AppSettings> decoded =
        encoded ? JsonCodec::decode<AppSettings>(*encoded) : std::optional<AppSettings>();
    check(u"Every setting survives saving and loading"_qs, decoded && *decoded == changed);

    rapidjson::Document older;
    // When the bytes are missing or unparsable, an empty object is used, so the edits below still
    // apply and repair is tested on a nearly empty document.
    if (!encoded || !JsonCodec::parse(*encoded, older) || !older.IsObject())
        older.SetObject();
    older.RemoveMember("layout");
    older.RemoveMember("hiddenSmartBoxes");
    // The key is overwritten when present and added otherwise, so repair always meets a value it
    // does not know.
    auto sidebar = older.FindMember("sidebarAccounts");
    if (sidebar != older.MemberEnd())
        sidebar->value.SetString("somethingNew", older.GetAllocator());
    else
        older.AddMember("sidebarAccounts", "somethingNew", older.GetAllocator());

    // For the removed keys the checks below expect layout columns and an empty hiddenSmartBoxes,
    // and section for the unknown sidebar value.
    const AppSettings repaired = TolerantDecoder::repair(&older, AppSettings());
    check(u"Settings from an older version load, missing keys take defaults"_qs,
          repaired.layout == MailLayout::columns && repaired.hiddenSmartBoxes.isEmpty());
    check(u"An unknown value falls back without losing the rest"_qs,
          repaired.sidebarAccounts == SidebarAccountsStyle::section && repaired.undoSendSeconds == 30
              && repaired.appearance == AppearanceMode::dark && repaired.blockedSenders == changed.blockedSenders,
          [&] {
              return u"undo %1 appearance %2"_qs.arg(repaired.undoSendSeconds).arg(rawValue(repaired.appearance));
          });
}
