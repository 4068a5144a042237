#pragma once

#include "LocaleCalendar.h"
#include "Timestamp.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

// The heading of the day that holds `day`, seen at `now`: "Today", "Yesterday", the weekday two to six days
// back, day and month in the current year, else day, month and year, in the locale's order. Future dates
// other than today never get a weekday.
QString daySectionTitle(double day, double now, const LocaleCalendar &calendar);

// One day group of the message list, headed by `daySectionTitle` of its day. `Item` is the list's row type,
// whose `message.date` decides the day. The sections of one list are contiguous runs in list order; `offset`
// is the row's index in the grouped list, and `id` (title, "-", first offset) stays unique when a title
// heads several runs.
template <typename Item>
struct DaySection {
    QString id;
    QString title;
    QList<std::pair<qsizetype, Item>> items;

    // One pass in the given order (not sorted here): rows next to each other under the same title share a
    // section, so a pinned row from another day opens a section of its own. The title is worked out only
    // when the day changes.
    static QList<DaySection> group(const QList<Item> &list, double now, const LocaleCalendar &calendar)
    {
        QList<DaySection> sections;
        groupFrom(sections, list, 0, now, calendar);
        return sections;
    }

    // The sections of `list` made from `sections`, which were made from the list as it was: rows before `from`
    // stand where they stood, and those at the offsets in `replaced` among them were replaced by rows of the
    // same date. Only the sections from `from` on are made again.
    static void update(QList<DaySection> &sections, const QList<Item> &list, const QList<qsizetype> &replaced,
                       qsizetype from, double now, const LocaleCalendar &calendar)
    {
        from = std::min(from, list.size());
        const auto sectionOf = [&sections](qsizetype offset) {
            return std::upper_bound(sections.begin(), sections.end(), offset,
                                    [](qsizetype at, const DaySection &section) { return at < section.items.first().first; })
                - 1;
        };
        for (qsizetype offset : replaced) {
            if (offset >= from)
                continue;
            const auto section = sectionOf(offset);
            section->items[offset - section->items.first().first].second = list[offset];
        }
        if (!sections.isEmpty() && from < sections.last().items.first().first + sections.last().items.size()) {
            const auto section = sectionOf(from);
            section->items.resize(from - section->items.first().first);
            sections.erase(section->items.isEmpty() ? section : section + 1, sections.end());
        }
        groupFrom(sections, list, from, now, calendar);
    }

    // Against the clock and the user's calendar.
    static QList<DaySection> group(const QList<Item> &list)
    {
        return group(list, Timestamp::now(), LocaleCalendar::current());
    }

    friend bool operator==(const DaySection &, const DaySection &) = default;

private:
    // Goes on from row `from`, the sections before it made from the rows before it.
    static void groupFrom(QList<DaySection> &sections, const QList<Item> &list, qsizetype from, double now,
                          const LocaleCalendar &calendar)
    {
        // The bounds of the current day spare the calendar a look-up for every row of that day.
        std::optional<SearchCalendar::Interval> currentDay;
        bool started = from > 0 && !sections.isEmpty();
        QString currentTitle;
        if (started) {
            currentDay = calendar.dayInterval(list[from - 1].message.date);
            currentTitle = sections.last().title;
        }
        for (qsizetype i = from; i < list.size(); ++i) {
            const Item &item = list[i];
            const double date = item.message.date;
            const bool sameDay = currentDay && date >= currentDay->start && date < currentDay->end;
            if (!started || !sameDay) {
                const std::optional<SearchCalendar::Interval> day = calendar.dayInterval(date);
                // Undated rows (a date no calendar can place) count as one day of their own.
                if (!started || day || currentDay)
                    currentTitle = daySectionTitle(date, now, calendar);
                currentDay = day;
                started = true;
            }
            if (!sections.isEmpty() && sections.last().title == currentTitle) {
                sections.last().items.append({i, item});
                continue;
            }
            sections.append(DaySection{currentTitle + u'-' + QString::number(i), currentTitle, {{i, item}}});
        }
    }
};
