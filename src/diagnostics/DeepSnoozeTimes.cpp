/*
 * Checks the snooze menu's presets against fixed local moments in a zone with no daylight saving.
 * A SearchCalendar set to that zone and AppSettings with chosen hours feed SnoozeMenu::choices.
 * Small lambdas turn a Moment into an epoch-second instant, a choice list, its titles, or the date
 * of one titled choice. Single checks compare exact title lists and exact times. A closing sweep
 * over all seven moments reports only those lists that are not all ahead of now, strictly
 * increasing and free of repeated titles.
 */
#include "DeepTest.h"

#include "AppSettings.h"
#include "SearchCalendar.h"
#include "SnoozeMenu.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// A zone without daylight saving (UTC+5:30 all year), so every expected time is plain arithmetic.
const QByteArray zoneName = "Asia/Kolkata";

// A calendar day and a whole local hour with the minutes always zero; the `at` lambda reads it in
// the calendar's zone.
struct Moment {
    QDate day;
    int hour = 0;
};

// The checks and their titles rely on each of these days falling on the weekday in its name.
const Moment wednesdayMorning{QDate(2026, 12, 9), 10};
const Moment wednesdayNight{QDate(2026, 12, 9), 23};
const Moment saturdayMorning{QDate(2026, 12, 12), 7};
const Moment saturdayAfternoon{QDate(2026, 12, 12), 15};
const Moment sundayEvening{QDate(2026, 12, 13), 20};
// These last two moments are used only by the closing sweep, to cover the turn of a year and a
// night near the start of spring.
const Moment newYearsEve{QDate(2026, 12, 31), 22};
const Moment lateMarchNight{QDate(2027, 3, 28), 1};

// The instant as the platform writes one: UTC, seconds and the offset spelt out.
QString description(double date)
{
    // The qint64 cast drops any fractional second. Printing in UTC with "+0000" appended gives the
    // same text whatever the machine's zone; for example 10:00 in the test zone prints as 04:30.
    return QDateTime::fromSecsSinceEpoch(qint64(date), QTimeZone::utc()).toString(u"yyyy-MM-dd HH:mm:ss"_qs)
        + u" +0000"_qs;
}

// Keeps the list's order, so comparing with an expected QStringList checks the order as well as
// the titles.
QStringList titlesOf(const QList<SnoozeMenu::Choice> &list)
{
    QStringList titles;
    for (const SnoozeMenu::Choice &choice : list)
        titles.append(choice.title);
    return titles;
}

// Ahead of now, each before the next, each title once.
bool sound(double now, const QList<SnoozeMenu::Choice> &list)
{
    // The comparison is strict, so a choice that falls exactly at now breaks the rule. An empty
    // list passes all three tests.
    const bool ahead = std::all_of(list.cbegin(), list.cend(), [now](const SnoozeMenu::Choice &c) { return c.date > now; });
    // Returns the first neighbouring pair whose dates are not strictly increasing; two equal dates
    // count as a break.
    const bool ordered = std::adjacent_find(list.cbegin(), list.cend(), [](const SnoozeMenu::Choice &a, const SnoozeMenu::Choice &b) {
                             return a.date >= b.date;
                         }) == list.cend();
    const QStringList titles = titlesOf(list);
    // The set drops repeated titles, so its size equals the list's size only when every title
    // occurs once.
    return ahead && ordered && QSet<QString>(titles.cbegin(), titles.cend()).size() == titles.size();
}

} // namespace

// The snooze presets at fixed moments of one December week and two turns of the calendar: which are
// offered, in which order and at which times.
void DeepTest::snoozeTimes()
{
    header(u"\nSnooze times"_qs);

    // The same zone is used by the menu and by `at`, so the expected instants and the computed
    // ones are wall-clock times in one zone.
    SearchCalendar calendar;
    calendar.timeZone = QTimeZone(zoneName);
    AppSettings settings;
    // Worked numbers: Wednesday 10:00 plus 3 hours gives 13:00. The morning hour 8 gives Tomorrow
    // Morning and Next Week at 8:00. The 9:00 expected for the weekend choices is not one of these
    // settings.
    settings.laterTodayHours = 3;
    settings.eveningHour = 18;
    settings.morningHour = 8;

    // Builds the local wall-clock time in the calendar's zone and returns epoch seconds as a
    // double, the type of Choice::date.
    const auto at = [&calendar](QDate day, int hour) {
        return double(QDateTime(day, QTime(hour, 0), calendar.timeZone).toSecsSinceEpoch());
    };
    const auto now = [&at](const Moment &moment) { return at(moment.day, moment.hour); };
    // Every call builds the menu afresh from the current calendar and settings; nothing is cached
    // between checks.
    const auto choices = [&](const Moment &moment) { return SnoozeMenu::choices(now(moment), calendar, settings); };
    const auto titles = [&](const Moment &moment) { return titlesOf(choices(moment)); };
    // Gives nullopt when the title is absent. Comparing nullopt with a double is false, so a
    // missing choice fails its check instead of being dereferenced.
    const auto entry = [&](const Moment &moment, const QString &title) -> std::optional<double> {
        for (const SnoozeMenu::Choice &choice : choices(moment)) {
            if (choice.title == title)
                return choice.date;
        }
        return std::nullopt;
    };
    // Returns a callable rather than a string, with the moment captured by value; the detail text
    // exists only when something calls it.
    const auto joined = [&titles](const Moment &moment) { return [&titles, moment] { return titles(moment).join(u", "_qs); }; };

    // Listed in expected time order: 13:00 today, 18:00 tonight, 8:00 tomorrow, Saturday, then
    // Monday.
    const QStringList wednesdayList{u"Later Today"_qs, u"This Evening"_qs, u"Tomorrow Morning"_qs, u"This Weekend"_qs,
                                    u"Next Week"_qs};
    // On a Saturday, Monday comes before the following Saturday, so Next Week precedes Next
    // Weekend and This Weekend is absent.
    const QStringList saturdayList{u"Later Today"_qs, u"This Evening"_qs, u"Tomorrow Morning"_qs, u"Next Week"_qs,
                                   u"Next Weekend"_qs};

    check(u"Wednesday 10:00 offers today, tonight, tomorrow, the weekend and next week"_qs,
          titles(wednesdayMorning) == wednesdayList, joined(wednesdayMorning));
    // 10:00 plus the three hours in laterTodayHours is 13:00 on the same day.
    check(u"Later Today is three hours on"_qs,
          entry(wednesdayMorning, u"Later Today"_qs) == at(QDate(2026, 12, 9), 13));
    check(u"Tomorrow Morning is 8:00 tomorrow"_qs,
          entry(wednesdayMorning, u"Tomorrow Morning"_qs) == at(QDate(2026, 12, 10), 8));
    // Three days after Wednesday, at 9:00.
    check(u"This Weekend is Saturday 9:00"_qs,
          entry(wednesdayMorning, u"This Weekend"_qs) == at(QDate(2026, 12, 12), 9));
    check(u"Next Week is Monday 8:00"_qs, entry(wednesdayMorning, u"Next Week"_qs) == at(QDate(2026, 12, 14), 8));

    // 23:00 plus three hours would be 02:00 the next day, and the evening hour 18 has already
    // passed.
    const QStringList night = titles(wednesdayNight);
    check(u"At 23:00 there is no “Later Today” (it would be tomorrow) and no “This Evening”"_qs,
          !night.contains(u"Later Today"_qs) && !night.contains(u"This Evening"_qs), joined(wednesdayNight));

    check(u"Saturday morning: today, tonight, Sunday, Monday, then next Saturday — in time order"_qs,
          titles(saturdayMorning) == saturdayList, joined(saturdayMorning));
    // Saturday 07:00 leads to the same weekday seven days later at 9:00.
    check(u"Saturday's Next Weekend is a week on at 9:00"_qs,
          entry(saturdayMorning, u"Next Weekend"_qs) == at(QDate(2026, 12, 19), 9));

    const QStringList afternoon = titles(saturdayAfternoon);
    check(u"Saturday afternoon offers Next Weekend, not a week-away “This Weekend”"_qs,
          afternoon.contains(u"Next Weekend"_qs) && !afternoon.contains(u"This Weekend"_qs), joined(saturdayAfternoon));

    const QStringList sunday = titles(sundayEvening);
    // From Sunday evening, both Tomorrow Morning and Next Week would be Monday 8:00. The count
    // over the two titles must be exactly one.
    check(u"Sunday evening doesn't offer Monday twice"_qs,
          std::count_if(sunday.cbegin(), sunday.cend(),
                        [](const QString &title) { return title == u"Tomorrow Morning" || title == u"Next Week"; })
              == 1,
          joined(sundayEvening));

    // Only a moment whose list breaks a rule is reported, as a failed check of its own.
    for (const Moment &moment : {wednesdayMorning, wednesdayNight, saturdayMorning, saturdayAfternoon, sundayEvening,
                                 newYearsEve, lateMarchNight}) {
        // Every moment is converted once, so the reported time and the tested list use the same
        // instant.
        const double instant = now(moment);
        const QList<SnoozeMenu::Choice> list = choices(moment);
        if (sound(instant, list))
            continue;
        // A check passed false always fails. The list is captured by value so the detail can print
        // each title with its UTC time.
        check(u"Snooze times at "_qs + description(instant) + u" are all ahead, in order, each once"_qs, false, [list] {
            QStringList pairs;
            for (const SnoozeMenu::Choice &choice : list)
                pairs.append(choice.title + u' ' + description(choice.date));
            return pairs.join(u"; "_qs);
        });
    }
    // Recorded as passed whatever happened above; any moment that broke a rule already has its own
    // failed check.
    check(u"Every snooze list is in the future and in order"_qs, true);
}
