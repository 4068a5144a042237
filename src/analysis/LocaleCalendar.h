#pragma once

#include "SearchCalendar.h"

#include <QMutex>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

// The user's calendar as list dates read it: day boundaries in a time zone, the first weekday, and the locale
// whose calendar system, words and field orders the texts follow. Injected, together with "now", so that
// "today" and "yesterday" are exact in tests. Dates are seconds since 1970.
//
// An instance holds a mutable ICU calendar: keep one per thread.
class LocaleCalendar
{
public:
    // `localeID` is an ICU locale id such as "en_US" or "de_DE".
    LocaleCalendar(SearchCalendar calendar, QString localeID);
    LocaleCalendar(const LocaleCalendar &other);
    LocaleCalendar &operator=(const LocaleCalendar &other);
    LocaleCalendar(LocaleCalendar &&) noexcept = default;
    LocaleCalendar &operator=(LocaleCalendar &&) noexcept = default;
    ~LocaleCalendar();

    // The system's time zone and first weekday, read on every call so day boundaries follow the machine,
    // with the user's locale. The reference stays valid until the next call on the same thread.
    static const LocaleCalendar &current();

    // The user's locale as an ICU id, decided once per process.
    static const QString &currentLocaleID();

    const SearchCalendar &calendar() const { return m_calendar; }
    const QString &localeID() const { return m_localeID; }

    // The local day that holds `date`, as a running day number; nothing for a date the calendar cannot place.
    std::optional<std::int64_t> day(double date) const;

    // The local day that holds `date`, from its first moment to the first moment of the next day (23 or
    // 25 hours long on the days clocks change).
    std::optional<SearchCalendar::Interval> dayInterval(double date) const;

    // Whole days from the day of `from` to the day of `to`, positive when `to` is later.
    std::optional<std::int64_t> dayDifference(double from, double to) const;

    // Whether both dates lie in the same year (and era) of the locale's calendar.
    std::optional<bool> sameYear(double first, double second) const;

    // `date` written by `format` in this calendar's zone and calendar system; empty when it cannot be placed.
    QString format(const icu::DateFormat &format, double date) const;

    // The locale's pattern for a UTS #35 skeleton ("MMMd", "j"); nothing when the locale gives none.
    static std::optional<QString> bestPattern(const QString &localeID, const QString &skeleton);

    // A formatter of a fixed pattern in the locale; null when ICU refuses it.
    static std::unique_ptr<icu::SimpleDateFormat> patternFormat(const QString &localeID, const QString &pattern);

    // Formatters built once per locale and shared read-only afterwards (ICU formatters allow concurrent
    // const use). `Formats` is constructed from a locale id.
    template <typename Formats>
    static const Formats &formatsFor(const QString &localeID)
    {
        static QMutex mutex;
        static std::map<QString, std::unique_ptr<const Formats>> built;
        const QMutexLocker lock(&mutex);
        std::unique_ptr<const Formats> &slot = built[localeID];
        if (!slot)
            slot = std::make_unique<const Formats>(localeID);
        return *slot;
    }

private:
    // Moves the ICU calendar to `date`; false when the date is out of its range.
    bool place(double date) const;

    SearchCalendar m_calendar;
    QString m_localeID;
    std::unique_ptr<icu::Calendar> m_icu;
};
