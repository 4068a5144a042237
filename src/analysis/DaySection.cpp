/*
 * Builds the day headings of the message list: "Today", "Yesterday", the weekday name for two to
 * six days back, else day and month in the locale's order, with the year added outside the current
 * year. A format that could not be made gives an empty title.
 */
#include "DaySection.h"

#include <unicode/smpdtfmt.h>

namespace {

// Day number and full month name in the locale's order, with and without the year.
struct DaySectionFormats {
    std::unique_ptr<icu::SimpleDateFormat> weekday;
    std::unique_ptr<icu::SimpleDateFormat> dayMonth;
    std::unique_ptr<icu::SimpleDateFormat> dayMonthYear;

    // When the locale offers no best pattern for a skeleton, a fixed day-month(-year) pattern
    // stands in.
    explicit DaySectionFormats(const QString &localeID)
        : weekday(LocaleCalendar::patternFormat(localeID, u"EEEE"_qs))
        , dayMonth(LocaleCalendar::patternFormat(localeID, LocaleCalendar::bestPattern(localeID, u"MMMMd"_qs).value_or(u"d MMMM"_qs)))
        , dayMonthYear(LocaleCalendar::patternFormat(localeID, LocaleCalendar::bestPattern(localeID, u"yMMMMd"_qs).value_or(u"d MMMM y"_qs)))
    {
    }
};

QString formatted(const icu::DateFormat *format, const LocaleCalendar &calendar, double date)
{
    return format ? calendar.format(*format, date) : QString();
}

} // namespace

QString daySectionTitle(double day, double now, const LocaleCalendar &calendar)
{
    const DaySectionFormats &formats = LocaleCalendar::formatsFor<DaySectionFormats>(calendar.localeID());
    // Empty when the calendar cannot place a date; the comparisons below are then false, so such a
    // day falls to the dated branches.
    const std::optional<std::int64_t> daysBack = calendar.dayDifference(day, now);
    if (daysBack == 0)
        return u"Today"_qs;
    if (daysBack == 1)
        return u"Yesterday"_qs;
    // Future days have negative differences and skip the weekday, e.g. -3 goes on to the date
    // formats.
    if (daysBack && *daysBack >= 2 && *daysBack <= 6)
        return formatted(formats.weekday.get(), calendar, day);
    // An unknown answer counts as another year, so the year is shown.
    if (calendar.sameYear(day, now).value_or(false))
        return formatted(formats.dayMonth.get(), calendar, day);
    return formatted(formats.dayMonthYear.get(), calendar, day);
}
