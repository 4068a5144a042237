/*
 * Turns the gap between two times into a phrase. The span in seconds is counted in the largest
 * unit from the `steps` table that it reaches, truncated toward zero, and then handed to an ICU
 * relative formatter kept per locale through LocaleCalendar. A non-finite span, a locale whose
 * formatter could not be built, or a formatting error each give an empty string.
 */
#include "RelativeDate.h"

#include "IcuString.h"
#include "LocaleCalendar.h"

#include <unicode/reldatefmt.h>

#include <cmath>
#include <memory>

namespace {

struct RelativeFormats {
    std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;

    // A failed construction leaves `formatter` null, and named() reads that as "no formatter for
    // this locale".
    explicit RelativeFormats(const QString &localeID)
    {
        UErrorCode status = U_ZERO_ERROR;
        formatter = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(localeID.toUtf8().constData()), nullptr,
                                                                     UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            formatter.reset();
    }
};

struct Step {
    double seconds;
    URelativeDateTimeUnit unit;
};

// Calendar months and years vary; these averages only decide which unit a span is counted in.
constexpr Step steps[] = {{365.0 * 86400, UDAT_REL_UNIT_YEAR}, {30.0 * 86400, UDAT_REL_UNIT_MONTH},
                          {7.0 * 86400, UDAT_REL_UNIT_WEEK},   {86400, UDAT_REL_UNIT_DAY},
                          {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE}};

} // namespace

namespace RelativeDate {

QString named(double date, double now, const QString &localeID)
{
    const double span = date - now;
    if (!std::isfinite(span))
        return QString();
    const RelativeFormats &formats = LocaleCalendar::formatsFor<RelativeFormats>(localeID);
    if (!formats.formatter)
        return QString();
    // Spans under a minute reach no step and stay in seconds. Example: a span of -7200 misses year
    // through day, reaches the hour step first, and gives an amount of -2 hours, which the locale
    // words as past.
    double amount = std::trunc(span);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    // Steps run from largest to smallest, so the first one the span reaches wins. Example: 10 days
    // (864000 s) passes the week step (604800 s) and gives a whole week count of 1.
    for (const Step &step : steps) {
        if (std::fabs(span) >= step.seconds) {
            amount = std::trunc(span / step.seconds);
            unit = step.unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    formats.formatter->format(amount, unit, text, status);
    return U_SUCCESS(status) ? IcuString::toQString(text) : QString();
}

} // namespace RelativeDate
