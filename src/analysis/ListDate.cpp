#include "ListDate.h"

#include "IcuString.h"
#include "Timestamp.h"

#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

namespace {

// The four formatters of one locale. The time and weekday patterns are fixed in every locale; only the
// words they produce follow it. The 24-hour choice and the resolved patterns keep their first value.
struct ListDateFormats {
    bool twentyFourHours = true;
    std::unique_ptr<icu::SimpleDateFormat> time;
    std::unique_ptr<icu::SimpleDateFormat> weekday;
    std::unique_ptr<icu::SimpleDateFormat> monthDay;
    std::unique_ptr<icu::DateFormat> numeric;

    explicit ListDateFormats(const QString &localeID)
        : twentyFourHours(ListDate::uses24h(LocaleCalendar::bestPattern(localeID, u"j"_qs)))
        , time(LocaleCalendar::patternFormat(localeID, twentyFourHours ? u"H:mm"_qs : u"h:mm a"_qs))
        , weekday(LocaleCalendar::patternFormat(localeID, u"EEEE"_qs))
        , monthDay(LocaleCalendar::patternFormat(localeID, LocaleCalendar::bestPattern(localeID, u"MMMd"_qs).value_or(u"MMM d"_qs)))
        , numeric(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale(localeID.toUtf8().constData())))
    {
        if (time && !twentyFourHours) {
            // The day period reads "AM" and "PM" whatever the locale's own symbols.
            const icu::UnicodeString periods[] = {u"AM", u"PM"};
            icu::DateFormatSymbols symbols(*time->getDateFormatSymbols());
            symbols.setAmPmStrings(periods, 2);
            time->setDateFormatSymbols(symbols);
        }
    }
};

QString formatted(const icu::DateFormat *format, const LocaleCalendar &calendar, double date)
{
    return format ? calendar.format(*format, date) : QString();
}

} // namespace

namespace ListDate {

bool uses24h(const std::optional<QString> &hourPattern)
{
    return !hourPattern || !hourPattern->contains(u'a');
}

bool uses24h()
{
    static const bool flag = LocaleCalendar::formatsFor<ListDateFormats>(LocaleCalendar::currentLocaleID()).twentyFourHours;
    return flag;
}

QString list(double date)
{
    return list(date, Timestamp::now(), LocaleCalendar::current());
}

QString list(double date, double now, const LocaleCalendar &calendar)
{
    const ListDateFormats &formats = LocaleCalendar::formatsFor<ListDateFormats>(calendar.localeID());
    const std::optional<std::int64_t> daysBack = calendar.dayDifference(date, now);
    if (daysBack == 0)
        return formatted(formats.time.get(), calendar, date);
    if (daysBack == 1)
        return u"Yesterday"_qs;
    if (daysBack && *daysBack >= 2 && *daysBack <= 6)
        return formatted(formats.weekday.get(), calendar, date);
    // Future dates fall through here too: a wrong clock or a scheduled send is never shown as a weekday.
    if (calendar.sameYear(date, now).value_or(false))
        return formatted(formats.monthDay.get(), calendar, date);
    return formatted(formats.numeric.get(), calendar, date);
}

} // namespace ListDate
