/*
 * Formats the sidebar's badges, tool titles, tool icons and chevron tooltips, trims blanks from
 * typed names, and maps account and label colours to a tint value or a preset name. Each function
 * stands alone, with no shared state.
 */
#include "SidebarText.h"

#include "AppSettings.h"
#include "LabelColors.h"
#include "WorkspaceTintColors.h"

#include <array>

namespace SidebarText {

QString badge(std::int64_t count)
{
    // 999 prints "999" and 1000 prints "999+"; negative counts are printed as they are.
    return count >= 1000 ? u"999+"_qs : QString::number(count);
}

QString smallBadge(std::int64_t count)
{
    return count >= 100 ? u"99+"_qs : QString::number(count);
}

QString trimBlanks(QStringView text)
{
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    // Start moves forward and end moves back, so "\t a \n " becomes "a \n" because the newline
    // stops the backward walk; all-blank text ends with start equal to end and yields an empty
    // string.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start).toString();
}

int accountTint(std::int64_t colorIndex)
{
    return int(WorkspaceTintColors::accountTint(colorIndex));
}

std::optional<QString> labelColorName(std::uint32_t color)
{
    static const std::array<QString, LabelColors::all.size()> names{
        u"Blue"_qs, u"Green"_qs, u"Yellow"_qs, u"Red"_qs, u"Purple"_qs, u"Pink"_qs, u"Teal"_qs, u"Orange"_qs, u"Grey"_qs};
    // Names pair with LabelColors::all by position, and the first equal entry wins.
    for (size_t i = 0; i < LabelColors::all.size(); ++i) {
        if (LabelColors::all[i] == color)
            return names[i];
    }
    return std::nullopt;
}

QList<RailSection> shownTools(const AppSettings &settings)
{
    QList<RailSection> tools;
    if (settings.railShowsContacts)
        tools.append(RailSection::contacts);
    if (settings.railShowsNotes)
        tools.append(RailSection::notes);
    if (settings.railShowsTemplates)
        tools.append(RailSection::templates);
    return tools;
}

QString toolTitle(RailSection tool)
{
    // Any tool other than contacts and notes reads as templates, here and in toolIcon.
    return tool == RailSection::contacts ? u"Contacts"_qs
        : tool == RailSection::notes     ? u"Notes"_qs
                                         : u"Templates"_qs;
}

QString toolIcon(RailSection tool)
{
    return tool == RailSection::contacts ? u"contact-book"_qs
        : tool == RailSection::notes     ? u"note"_qs
                                         : u"bookmark-02"_qs;
}

QString chevronHelp(bool expanded, bool accounts)
{
    return (expanded ? u"Hide "_qs : u"Show "_qs) + (accounts ? u"accounts"_qs : u"folders"_qs);
}

} // namespace SidebarText
