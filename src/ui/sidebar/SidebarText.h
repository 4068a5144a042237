#pragma once

#include "RailSection.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

struct AppSettings;

// The small text and colour rules the sidebar's rows share.
namespace SidebarText {

// A row's badge: the number, "999+" from 1000 on. A plain count is never shortened.
QString badge(std::int64_t count);
// A rail tile's or account avatar's badge: the number, "99+" from 100 on.
QString smallBadge(std::int64_t count);
// `text` without leading and trailing tabs and Unicode space separators; line breaks stay, unlike
// QString::trimmed().
QString trimBlanks(QStringView text);
// The raw value of the tint that colours an account: the index modulo 9 with the dividend's sign, so a
// negative index has no tint and gets blue (0).
int accountTint(std::int64_t colorIndex);
// "Blue" ... "Grey" for a preset label colour; none for any other colour.
std::optional<QString> labelColorName(std::uint32_t color);
// The tool sections the settings offer, in their fixed order; mail is never a tool.
QList<RailSection> shownTools(const AppSettings &settings);
// "Contacts", "Notes", "Templates" and their icons.
QString toolTitle(RailSection tool);
QString toolIcon(RailSection tool);
// The chevron's tooltip: folders of an account, or the accounts under "All Inboxes" (`accounts`).
QString chevronHelp(bool expanded, bool accounts);

} // namespace SidebarText
