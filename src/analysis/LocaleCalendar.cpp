/*
 * Answers day-level questions about dates given in seconds since 1970, using an ICU calendar built
 * from a Qt time zone, a locale id and a first weekday. Every query first moves the one mutable
 * ICU calendar to its date through place(), which turns away non-finite and out-of-range dates,
 * and then reads fields from it, so calls on one instance must not overlap across threads.
 * current() keeps one instance per thread and rebuilds it when the system zone or first weekday
 * changes. The static helpers build pattern generators and formatters for a locale id without
 * touching any instance.
 */
#include "LocaleCalendar.h"

#include "IcuString.h"

#include <QLocale>

#include <cmath>

#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// About 300,000 years each way: far beyond any mail date, well inside ICU's range, and it keeps NaN and
// infinities away from the calendar's field arithmetic.
constexpr double dateLimit = 1e13;

// ICU's own zone is tried first, because it carries daylight-saving rules; ICU hands back its
// unknown zone rather than null for an id it does not know, hence the comparison.
std::unique_ptr<icu::TimeZone> icuZone(const QTimeZone &zone)
{
    const QByteArray id = zone.id();
    std::unique_ptr<icu::TimeZone> known(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), int32_t(id.size())))));
    if (known && *known != icu::TimeZone::getUnknown())
        return known;
    // Qt names fixed offsets "UTC+01:00", which ICU does not know; an invalid zone counts as UTC.
    const int offset = zone.isValid() ? zone.standardTimeOffset(QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())) : 0;
    return std::make_unique<icu::SimpleTimeZone>(offset * 1000, icu::UnicodeString::fromUTF8(id.constData()));
}

// Example: Monday is 1 % 7 + 1 = 2, ICU's Monday; Sunday is 7 % 7 + 1 = 1, ICU's Sunday.
UCalendarDaysOfWeek icuWeekday(Qt::DayOfWeek day)
{
    // Qt counts Monday = 1 … Sunday = 7, ICU Sunday = 1 … Saturday = 7.
    return UCalendarDaysOfWeek(int(day) % 7 + 1);
}

std::unique_ptr<icu::Calendar> makeCalendar(const SearchCalendar &calendar, const QString &localeID)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> made(
        icu::Calendar::createInstance(icuZone(calendar.timeZone).release(), icu::Locale(localeID.toUtf8().constData()), status));
    // A null calendar is kept rather than thrown away: place() then fails, and every query gives
    // nothing or an empty text.
    if (U_FAILURE(status) || !made)
        return nullptr;
    made->setFirstDayOfWeek(icuWeekday(calendar.firstWeekday));
    return made;
}

} // namespace

LocaleCalendar::LocaleCalendar(SearchCalendar calendar, QString localeID)
    : m_calendar(std::move(calendar)), m_localeID(std::move(localeID)), m_icu(makeCalendar(m_calendar, m_localeID))
{
}

LocaleCalendar::LocaleCalendar(const LocaleCalendar &other)
    : m_calendar(other.m_calendar), m_localeID(other.m_localeID), m_icu(other.m_icu ? other.m_icu->clone() : nullptr)
{
}

LocaleCalendar &LocaleCalendar::operator=(const LocaleCalendar &other)
{
    if (this != &other) {
        m_calendar = other.m_calendar;
        m_localeID = other.m_localeID;
        m_icu.reset(other.m_icu ? other.m_icu->clone() : nullptr);
    }
    return *this;
}

LocaleCalendar::~LocaleCalendar() = default;

const QString &LocaleCalendar::currentLocaleID()
{
    static const QString id = [] {
        const QLocale locale;
        // The C locale is ICU's POSIX English.
        return locale.language() == QLocale::C ? u"en_US_POSIX"_qs : locale.name();
    }();
    return id;
}

const LocaleCalendar &LocaleCalendar::current()
{
    thread_local std::optional<LocaleCalendar> cached;
    const SearchCalendar now = SearchCalendar::current();
    // The locale is not compared because currentLocaleID() is fixed for the process; emplace
    // destroys the old instance, which is why an earlier reference is only valid until the next
    // call.
    if (!cached || cached->m_calendar.timeZone != now.timeZone || cached->m_calendar.firstWeekday != now.firstWeekday)
        cached.emplace(now, currentLocaleID());
    return *cached;
}

bool LocaleCalendar::place(double date) const
{
    // The range check comes before the conversion to milliseconds, so NaN and infinities never
    // reach ICU.
    if (!m_icu || !std::isfinite(date) || std::fabs(date) > dateLimit)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    m_icu->setTime(UDate(date * 1000.0), status);
    return U_SUCCESS(status);
}

std::optional<std::int64_t> LocaleCalendar::day(double date) const
{
    if (!place(date))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The Julian day counts local days in the calendar's zone, so 23:30 and 00:10 the next morning
    // differ by 1 even though they are 40 minutes apart.
    const int32_t julianDay = m_icu->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return julianDay;
}

std::optional<SearchCalendar::Interval> LocaleCalendar::dayInterval(double date) const
{
    if (!place(date))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Zeroing the time fields gives local midnight; adding one day then gives the next midnight,
    // so the span is 23 or 25 hours on days the clocks change.
    m_icu->set(UCAL_HOUR_OF_DAY, 0);
    m_icu->set(UCAL_MINUTE, 0);
    m_icu->set(UCAL_SECOND, 0);
    m_icu->set(UCAL_MILLISECOND, 0);
    const UDate start = m_icu->getTime(status);
    m_icu->add(UCAL_DATE, 1, status);
    const UDate end = m_icu->getTime(status);
    // If ICU shifted either end so that the span no longer holds `date`, no interval is given.
    if (U_FAILURE(status) || !(start <= date * 1000.0 && date * 1000.0 < end))
        return std::nullopt;
    return SearchCalendar::Interval{start / 1000.0, end / 1000.0};
}

std::optional<std::int64_t> LocaleCalendar::dayDifference(double from, double to) const
{
    const std::optional<std::int64_t> first = day(from);
    const std::optional<std::int64_t> second = day(to);
    if (!first || !second)
        return std::nullopt;
    return *second - *first;
}

std::optional<bool> LocaleCalendar::sameYear(double first, double second) const
{
    auto yearOf = [this](double date) -> std::optional<std::pair<int32_t, int32_t>> {
        if (!place(date))
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        // The era is compared with the year because in some calendar systems the year numbers
        // start again in each era.
        const int32_t era = m_icu->get(UCAL_ERA, status);
        const int32_t year = m_icu->get(UCAL_YEAR, status);
        if (U_FAILURE(status))
            return std::nullopt;
        return std::pair{era, year};
    };
    const auto a = yearOf(first);
    const auto b = yearOf(second);
    if (!a || !b)
        return std::nullopt;
    return *a == *b;
}

QString LocaleCalendar::format(const icu::DateFormat &format, double date) const
{
    if (!place(date))
        return {};
    icu::UnicodeString text;
    icu::FieldPosition position;
    // Formatting from the placed calendar makes the text follow this instance's zone and calendar
    // system rather than the formatter's own.
    format.format(*m_icu, text, position);
    return IcuString::toQString(text);
}

std::optional<QString> LocaleCalendar::bestPattern(const QString &localeID, const QString &skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(localeID.toUtf8().constData()), status));
    if (U_FAILURE(status) || !generator)
        return std::nullopt;
    const icu::UnicodeString pattern = generator->getBestPattern(IcuString::alias(skeleton), status);
    // A generator that succeeds but returns an empty pattern is treated like a locale that gives
    // none.
    if (U_FAILURE(status) || pattern.isEmpty())
        return std::nullopt;
    return IcuString::toQString(pattern);
}

std::unique_ptr<icu::SimpleDateFormat> LocaleCalendar::patternFormat(const QString &localeID, const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(IcuString::alias(pattern),
                                                          icu::Locale(localeID.toUtf8().constData()), status);
    if (U_FAILURE(status))
        return nullptr;
    return format;
}
