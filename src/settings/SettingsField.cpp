/*
 * Builds the table of settings fields that pane controls read and write by key; each field pairs a
 * name with a getter and a setter over one `AppSettings` member. A template makes both closures
 * from a pointer to member and picks at compile time how the member's type maps to and from
 * `QVariant`. `all()` builds the table once, and `find` looks a key up in it, returning a pointer
 * into that static list.
 */
#include "SettingsField.h"

#include "AppSettings.h"

#include <type_traits>

namespace {

// `T` is the member's type. Enumerations, bool and `QString` get their own branches; any other
// type is treated as an integer.
template <typename T>
SettingsField field(const char *key, T AppSettings::*member)
{
    SettingsField made;
    made.key = QString::fromLatin1(key);
    // Enumerations go out as their int value, bool and `QString` as they are, and other types
    // widened to `qlonglong`. For example, an int member holding 17 becomes qlonglong 17.
    made.get = [member](const AppSettings &s) -> QVariant {
        if constexpr (std::is_enum_v<T>)
            return int(s.*member);
        else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>)
            return s.*member;
        else
            return qlonglong(s.*member);
    };
    // Mirrors `get`: an enum is rebuilt from `toInt`, so 2 sets the case whose value is 2, and
    // other integers are read with `toLongLong` and cast to `T`. A variant that cannot convert
    // yields `QVariant`'s default of 0, false or an empty string.
    made.set = [member](AppSettings &s, const QVariant &value) {
        if constexpr (std::is_enum_v<T>)
            s.*member = T(value.toInt());
        else if constexpr (std::is_same_v<T, bool>)
            s.*member = value.toBool();
        else if constexpr (std::is_same_v<T, QString>)
            s.*member = value.toString();
        else
            s.*member = T(value.toLongLong());
    };
    return made;
}

} // namespace

const QList<SettingsField> &SettingsField::all()
{
    // Built once. The keys are the names pane views pass to `setValue` and read from `values`, and
    // since `find` returns the first match, each key should appear once.
    static const QList<SettingsField> fields{
        field("appearance", &AppSettings::appearance),
        field("customColours", &AppSettings::customColours),
        field("textSize", &AppSettings::textSize),
        field("roundedFont", &AppSettings::roundedFont),
        field("compactMode", &AppSettings::compactMode),
        field("unreadStyle", &AppSettings::unreadStyle),
        field("showAccountInList", &AppSettings::showAccountInList),
        field("showLabelsInList", &AppSettings::showLabelsInList),
        field("groupConversations", &AppSettings::groupConversations),
        field("showRail", &AppSettings::showRail),
        field("sidebarAccounts", &AppSettings::sidebarAccounts),
        field("railShowsContacts", &AppSettings::railShowsContacts),
        field("railShowsNotes", &AppSettings::railShowsNotes),
        field("railShowsTemplates", &AppSettings::railShowsTemplates),
        field("markRead", &AppSettings::markRead),
        field("askAboutNewSenders", &AppSettings::askAboutNewSenders),
        field("showSnoozedInInbox", &AppSettings::showSnoozedInInbox),
        field("translateAutomatically", &AppSettings::translateAutomatically),
        field("laterTodayHours", &AppSettings::laterTodayHours),
        field("eveningHour", &AppSettings::eveningHour),
        field("morningHour", &AppSettings::morningHour),
        field("undoSendSeconds", &AppSettings::undoSendSeconds),
        field("sendAndArchive", &AppSettings::sendAndArchive),
        field("quickReplyTarget", &AppSettings::quickReplyTarget),
        field("quickReplyReturnSends", &AppSettings::quickReplyReturnSends),
        field("writeInMyStyle", &AppSettings::writeInMyStyle),
        field("writingInstructions", &AppSettings::writingInstructions),
        field("summaryKind", &AppSettings::summaryKind),
        field("summaryInstructions", &AppSettings::summaryInstructions),
        field("notifyNewMail", &AppSettings::notifyNewMail),
        field("notifyOnlyPrimary", &AppSettings::notifyOnlyPrimary),
        field("playSound", &AppSettings::playSound),
        field("notchEnabled", &AppSettings::notchEnabled),
        field("notchDisplays", &AppSettings::notchDisplays),
        field("copyCodesAsTheyArrive", &AppSettings::copyCodesAsTheyArrive),
        field("pictureMode", &AppSettings::pictureMode),
        field("showSenderPhotos", &AppSettings::showSenderPhotos),
        field("shortcutScheme", &AppSettings::shortcutScheme),
    };
    return fields;
}

const SettingsField *SettingsField::find(QStringView key)
{
    // Linear search by exact key. The result points into the static table, so it stays valid for
    // the program's life; an unknown key gives nullptr.
    for (const SettingsField &each : all()) {
        if (each.key == key)
            return &each;
    }
    return nullptr;
}
