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

} // namespace

namespace MailDate {

std::optional<double> parse(const QString &text)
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
