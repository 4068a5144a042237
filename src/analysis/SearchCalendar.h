#pragma once

#include <QTimeZone>

#include <optional>

// The user's calendar as date scopes need it: a time zone and the first day of the week. Injected so that
// "today" and "this week" are exact in tests. Dates are seconds since 1970.
struct SearchCalendar {
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    Qt::DayOfWeek firstWeekday = Qt::Monday;

    // The system's zone and the locale's first weekday.
    static SearchCalendar current();

    struct Interval {
        double start = 0;
        double end = 0;
    };

    // Midnight of the day that holds `date`, in the time zone.
    std::optional<double> startOfDay(double date) const;
    // Calendar arithmetic: the same wall-clock time so many days, weeks or months away.
    std::optional<double> addingDays(double date, int days) const;
    std::optional<double> addingWeeks(double date, int weeks) const;
    std::optional<double> addingMonths(double date, int months) const;
    // The week (from `firstWeekday`) and the month that hold `date`.
    std::optional<Interval> week(double date) const;
    std::optional<Interval> month(double date) const;
};
