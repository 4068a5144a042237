#include "MailDate.h"

#include "IcuString.h"
#include "UnicodeText.h"

#include <array>
#include <cmath>
#include <memory>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// The variants of RFC 5322 3.3 dates found in mail, most common first; the order decides which
// pattern reads an ambiguous text.
constexpr std::array<const char16_t *, 9> formats = {
    u"EEE, d MMM yyyy HH:mm:ss Z",
    u"d MMM yyyy HH:mm:ss Z",
    u"EEE, d MMM yyyy HH:mm Z",
    u"EEE, d MMM yy HH:mm:ss Z",
    u"EEE, d MMM yyyy HH:mm:ss zzz",
    u"d MMM yyyy HH:mm Z",
    u"EEE d MMM yyyy HH:mm:ss Z",
    u"dd-MMM-yyyy HH:mm:ss Z", // IMAP INTERNALDATE (RFC 3501 9)
    u"yyyy-MM-dd'T'HH:mm:ssZ",
};

// English names on every system, whatever the user's locale.
const icu::Locale &posixLocale()
{
    static const icu::Locale locale("en_US_POSIX");
    return locale;
}

// A four-letter year field reads "91" as the year 91. No mail is dated before the year 1000, so such a
// reading goes to the same pattern with a two-letter year instead (RFC 5322 4.3: "91" is 1991).
constexpr UDate earliestYear = -30610224000000.0; // 1000-01-01 00:00 UTC, in milliseconds
// RFC 5322 4.3: two-digit years 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999.
constexpr UDate twoDigitYearStart = -631152000000.0; // 1950-01-01 00:00 UTC

struct Formatter {
    std::unique_ptr<icu::SimpleDateFormat> pattern;
    std::unique_ptr<icu::SimpleDateFormat> twoDigitYear; // only for patterns with "yyyy"
};
using Formatters = std::array<Formatter, formats.size()>;

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const icu::UnicodeString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, posixLocale(), status);
    if (U_FAILURE(status))
        return nullptr;
    formatter->setLenient(false);
    // Only for texts without a zone, which no pattern reads; the zone in the text decides.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(u"GMT"));
    status = U_ZERO_ERROR;
    formatter->set2DigitYearStart(twoDigitYearStart, status);
    return formatter;
}

// ICU formatters are not thread-safe, and parsing changes their calendar: one set per thread.
const Formatters &formatters()
{
    thread_local const Formatters set = [] {
        Formatters made;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            icu::UnicodeString pattern(formats[i]);
            made[i].pattern = makeFormatter(pattern);
            if (pattern.indexOf(u"yyyy") >= 0)
                made[i].twoDigitYear = makeFormatter(pattern.findAndReplace(u"yyyy", u"yy"));
        }
        return made;
    }();
    return set;
}

// The whole text read by `formatter`, or nothing.
std::optional<UDate> readWhole(icu::SimpleDateFormat *formatter, const icu::UnicodeString &text)
{
    if (!formatter)
        return std::nullopt;
    icu::ParsePosition position(0);
    const UDate parsed = formatter->parse(text, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
        return std::nullopt;
    return parsed;
}

// Runs of blanks read as one, so "Sun,  6 Dec" (RFC 5322 allows the day's own padding) matches "d".
QString collapsedSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u' ' && out.endsWith(u' '))
            continue;
        out.append(c);
    }
    return out;
}

// ---- the common form without ICU ----

constexpr std::array<const char16_t *, 7> weekdayNames = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
constexpr std::array<const char16_t *, 12> monthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// Before 1900 ICU reads dates on the Julian calendar (before 1582) and US zone names as local mean
// time: such texts go to the patterns.
constexpr int earliestCommonYear = 1900;
// US zone names are read only from here on, after the last change of their offsets that matters.
constexpr int earliestZoneNameYear = 1970;

struct ZoneName {
    const char16_t *name;
    int offsetMinutes;
    // GMT, UT and UTC are read by every pattern; the US names only by the full form with weekday
    // and seconds (the one pattern with a zone-name field).
    bool everyForm;
};
// RFC 5322 4.3 obsolete zones; ICU reads the daylight names with their fixed offsets all year round.
constexpr std::array<ZoneName, 11> zoneNames = {{
    {u"GMT", 0, true},
    {u"UT", 0, true},
    {u"UTC", 0, true},
    {u"EST", -5 * 60, false},
    {u"EDT", -4 * 60, false},
    {u"CST", -6 * 60, false},
    {u"CDT", -5 * 60, false},
    {u"MST", -7 * 60, false},
    {u"MDT", -6 * 60, false},
    {u"PST", -8 * 60, false},
    {u"PDT", -7 * 60, false},
}};

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[std::size_t(month - 1)];
}

// Days from 1970-01-01 to the Gregorian date (H. Hinnant's days_from_civil).
qint64 daysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const qint64 era = year / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// A cursor over the text; every read fails on anything but the expected ASCII.
class CommonReader {
public:
    explicit CommonReader(QStringView text) : text(text) {}

    bool atEnd() const { return at == text.size(); }
    bool letterNext() const { return isLetterAt(at); }
    bool peek(char16_t c) const { return at < text.size() && text[at] == c; }
    bool take(char16_t c)
    {
        if (!peek(c))
            return false;
        ++at;
        return true;
    }
    // One or more blanks (parse() reads a run of blanks as one).
    bool blanks()
    {
        const qsizetype start = at;
        while (peek(u' '))
            ++at;
        return at > start;
    }
    // A run of `fewest` to `most` ASCII digits that no further digit follows.
    std::optional<int> number(int fewest, int most, int *count = nullptr)
    {
        int value = 0;
        int read = 0;
        while (at < text.size() && isDigit(text[at])) {
            if (++read > most)
                return std::nullopt;
            value = value * 10 + (text[at].unicode() - u'0');
            ++at;
        }
        if (read < fewest)
            return std::nullopt;
        if (count)
            *count = read;
        return value;
    }
    // The index of the name, written exactly so, among `names`.
    template<std::size_t N>
    std::optional<int> name(const std::array<const char16_t *, N> &names)
    {
        for (std::size_t i = 0; i < N; ++i) {
            const QStringView candidate(names[i]);
            if (text.sliced(at).startsWith(candidate) && !isLetterAt(at + candidate.size())) {
                at += candidate.size();
                return int(i);
            }
        }
        return std::nullopt;
    }
    std::optional<ZoneName> zoneName()
    {
        for (const ZoneName &zone : zoneNames) {
            const QStringView candidate(zone.name);
            if (text.sliced(at).startsWith(candidate) && !isLetterAt(at + candidate.size())) {
                at += candidate.size();
                return zone;
            }
        }
        return std::nullopt;
    }

private:
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    bool isLetterAt(qsizetype i) const
    {
        if (i >= text.size())
            return false;
        const char16_t c = text[i].unicode();
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }

    QStringView text;
    qsizetype at = 0;
};

} // namespace

namespace MailDate {

std::optional<double> readCommonForm(QStringView text)
{
    CommonReader read(text);
    read.blanks();
    std::optional<int> weekday;
    if (read.letterNext()) {
        weekday = read.name(weekdayNames);
        // Names in other letter cases, long names and a weekday without its comma are left to ICU.
        if (!weekday || !read.take(u',') || !read.blanks())
            return std::nullopt;
    }
    const std::optional<int> day = read.number(1, 2);
    if (!day || !read.blanks())
        return std::nullopt;
    const std::optional<int> month = read.name(monthNames);
    if (!month || !read.blanks())
        return std::nullopt;
    int yearDigits = 0;
    std::optional<int> year = read.number(2, 4, &yearDigits);
    if (!year || yearDigits == 3 || !read.blanks())
        return std::nullopt;
    if (yearDigits == 2)
        *year += *year < 50 ? 2000 : 1900;
    const std::optional<int> hour = read.number(2, 2);
    if (!hour || !read.take(u':'))
        return std::nullopt;
    const std::optional<int> minute = read.number(2, 2);
    if (!minute)
        return std::nullopt;
    std::optional<int> second;
    if (read.take(u':')) {
        second = read.number(2, 2);
        if (!second)
            return std::nullopt;
    }
    if (!read.blanks())
        return std::nullopt;

    int offsetMinutes = 0;
    if (read.peek(u'+') || read.peek(u'-')) {
        const bool negative = read.take(u'-');
        if (!negative)
            read.take(u'+');
        // ICU refuses offsets of 24 hours or more and minutes past 59.
        const std::optional<int> zone = read.number(4, 4);
        if (!zone || *zone / 100 > 23 || *zone % 100 > 59)
            return std::nullopt;
        offsetMinutes = (negative ? -1 : 1) * (*zone / 100 * 60 + *zone % 100);
    } else {
        const std::optional<ZoneName> zone = read.zoneName();
        if (!zone)
            return std::nullopt;
        if (!zone->everyForm && (!weekday || !second || *year < earliestZoneNameYear))
            return std::nullopt;
        offsetMinutes = zone->offsetMinutes;
    }
    // A trailing comment is cut off by parse() as well (RFC 5322 3.2.2).
    read.blanks();
    if (!read.atEnd() && !read.peek(u'('))
        return std::nullopt;

    if (*year < earliestCommonYear || *day < 1 || *day > daysInMonth(*year, *month + 1) || *hour > 23
        || *minute > 59 || second.value_or(0) > 59)
        return std::nullopt;
    const qint64 days = daysFromCivil(*year, *month + 1, *day);
    // 1970-01-01 was a Thursday. A weekday that disagrees with the date is left to ICU.
    if (weekday && *weekday != int(((days % 7) + 7 + 3) % 7))
        return std::nullopt;
    return double(days * 86400 + *hour * 3600 + *minute * 60 + second.value_or(0) - qint64(offsetMinutes) * 60);
}

std::optional<double> parse(const QString &text)
{
    if (const std::optional<double> common = readCommonForm(text))
        return common;
    return readWithPatterns(text);
}

std::optional<double> readWithPatterns(const QString &text)
{
    QString date = UnicodeText::trimmed(text);
    if (date.isEmpty())
        return std::nullopt;
    // A trailing comment such as "(IST)" (RFC 5322 3.2.2).
    if (const qsizetype comment = date.indexOf(u'('); comment >= 0)
        date = UnicodeText::trimmed(QStringView(date).left(comment));
    date = collapsedSpaces(date);
    if (date.isEmpty())
        return std::nullopt;

    const icu::UnicodeString source = IcuString::alias(date);
    for (const Formatter &formatter : formatters()) {
        std::optional<UDate> parsed = readWhole(formatter.pattern.get(), source);
        if (parsed && *parsed < earliestYear)
            parsed = readWhole(formatter.twoDigitYear.get(), source);
        if (parsed && *parsed >= earliestYear)
            return *parsed / 1000.0;
    }
    return std::nullopt;
}

QString rfc2822(double date)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter{icu::UnicodeString(formats[0]), posixLocale(), status};
    if (U_FAILURE(status))
        return QString();
    // The zone of the moment, not the one ICU cached at start-up.
    formatter.adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString out;
    formatter.format(std::isfinite(date) ? date * 1000.0 : 0.0, out);
    return IcuString::toQString(out);
}

} // namespace MailDate
