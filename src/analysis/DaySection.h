#pragma once

#include "LocaleCalendar.h"
#include "Timestamp.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <limits>
#include <optional>

// The heading of the day that holds `day`, seen at `now`: "Today", "Yesterday", the weekday two to six days
// back, day and month in the current year, else day, month and year, in the locale's order. Future dates
// other than today never get a weekday.
QString daySectionTitle(double day, double now, const LocaleCalendar &calendar);

// One day group of the message list, headed by `daySectionTitle` of its day: the rows from `first` to `end()`,
// a contiguous run in list order. It holds positions, not rows, so that rows changing or moving cost the
// sections nothing but a shift. `group` and `update` read the list's row type, whose `message.date` decides
// the day.
struct DaySection {
    QString title;
    qsizetype first = 0;
    qsizetype count = 0;

    qsizetype end() const { return first + count; }
    // Unique when a title heads several runs.
    QString id() const { return title + u'-' + QString::number(first); }
    friend bool operator==(const DaySection &, const DaySection &) = default;

    // How a list changed since its sections were made, followed one row put in or taken out at a time: rows
    // before `from` stand where they stood, and rows from `to` on are the earlier rows from `to - shift`. Rows
    // replaced where they stand by rows of the same date change no section and need not be followed.
    struct Changes {
        qsizetype from = std::numeric_limits<qsizetype>::max();
        qsizetype to = 0;
        qsizetype shift = 0;

        bool any() const { return from != std::numeric_limits<qsizetype>::max(); }
        void inserted(qsizetype index)
        {
            from = std::min(from, index);
            to = std::max(to, index) + 1;
            ++shift;
        }
        void removed(qsizetype index)
        {
            from = std::min(from, index);
            to = std::max(to - 1, index);
            --shift;
        }
    };

    // One pass in the given order (not sorted here): rows next to each other under the same title share a
    // section, so a pinned row from another day opens a section of its own. The title is worked out only
    // when the day changes.
    template <typename Item>
    static QList<DaySection> group(const QList<Item> &list, double now, const LocaleCalendar &calendar)
    {
        QList<DaySection> sections;
        groupFrom(sections, list, 0, Changes(), {}, now, calendar);
        return sections;
    }

    // Against the clock and the user's calendar.
    template <typename Item>
    static QList<DaySection> group(const QList<Item> &list)
    {
        return group(list, Timestamp::now(), LocaleCalendar::current());
    }

    // The sections of `list` made from `sections`, which were made on the same day from the list as it was
    // before `changes`. Rows are grouped again from `changes.from` only until a section starts, at `to` or
    // past it, on a row that started one before: from there on the earlier sections stand, shifted.
    template <typename Item>
    static void update(QList<DaySection> &sections, const QList<Item> &list, const Changes &changes, double now,
                       const LocaleCalendar &calendar)
    {
        if (!changes.any())
            return;
        const qsizetype from = std::min(changes.from, list.size());
        const auto startingAfter = [&sections](qsizetype offset) {
            return std::upper_bound(sections.begin(), sections.end(), offset,
                                    [](qsizetype at, const DaySection &section) { return at < section.first; });
        };
        const QList<DaySection> kept(startingAfter(changes.to - changes.shift - 1), sections.end());
        auto cut = startingAfter(from);
        if (cut != sections.begin()) {
            DaySection &held = *std::prev(cut);
            held.count = std::min(held.count, from - held.first);
            if (held.count == 0)
                --cut;
        }
        sections.erase(cut, sections.end());
        groupFrom(sections, list, from, changes, kept, now, calendar);
    }

private:
    // Goes on from row `from`, the sections before it made from the rows before it. A section that starts
    // at `changes.to` or past it, on the row that started one of `kept` before the changes, ends the walk:
    // `kept` from there, shifted, are the rest.
    template <typename Item>
    static void groupFrom(QList<DaySection> &sections, const QList<Item> &list, qsizetype from, const Changes &changes,
                          const QList<DaySection> &kept, double now, const LocaleCalendar &calendar)
    {
        // The bounds of the current day spare the calendar a look-up for every row of that day.
        std::optional<SearchCalendar::Interval> currentDay;
        bool started = from > 0 && !sections.isEmpty();
        if (started)
            currentDay = calendar.dayInterval(list[from - 1].message.date);
        auto resumed = kept.cbegin();
        for (qsizetype i = from; i < list.size(); ++i) {
            const double date = list[i].message.date;
            if (started && currentDay && date >= currentDay->start && date < currentDay->end) {
                ++sections.last().count;
                continue;
            }
            const std::optional<SearchCalendar::Interval> day = calendar.dayInterval(date);
            // Undated rows (a date no calendar can place) count as one day of their own.
            const QString title = !started || day || currentDay ? daySectionTitle(date, now, calendar) : sections.last().title;
            currentDay = day;
            started = true;
            if (!sections.isEmpty() && sections.last().title == title) {
                ++sections.last().count;
                continue;
            }
            if (i >= changes.to) {
                while (resumed != kept.cend() && resumed->first + changes.shift < i)
                    ++resumed;
                if (resumed != kept.cend() && resumed->first + changes.shift == i && resumed->title == title) {
                    for (; resumed != kept.cend(); ++resumed)
                        sections.append(DaySection{resumed->title, resumed->first + changes.shift, resumed->count});
                    return;
                }
            }
            sections.append(DaySection{title, i, 1});
        }
    }
};
