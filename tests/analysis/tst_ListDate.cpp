/*
 * Checks ListDate::list, which turns a timestamp into a short label for a message list, judged
 * against a reference "now" in a given locale and time zone. The rows expect four things. Today's
 * dates show the time. The previous calendar day shows "Yesterday". Two to six days back show the
 * weekday. Other dates show month and day in the same year, or a numeric date in another year.
 * list() builds the locale calendar from the fixtures and compares. uses24h checks hour-pattern
 * detection. systemCalendar uses the machine's own clock, zone and locale. dateChecks repeats the
 * label rules at many moments in two locales.
 */
#include "DateFixtures.h"
#include "ListDate.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace DateFixtures;

using OptionalPattern = std::optional<QString>;
// Lets QTest data columns and QFETCH carry std::optional<QString>, which the uses24h rows need.
Q_DECLARE_METATYPE(OptionalPattern)

namespace {

// Gives the timestamp, in the double form `at` returns, of a wall-clock time in Berlin, so rows
// can be written as local dates.
double berlin(int year, int month, int day, int hour, int minute)
{
    return at(year, month, day, hour, minute, zone("Europe/Berlin"));
}

// Used by dateChecks to make sure a future date never comes out as an English weekday name, even
// in de_DE, where "Yesterday" itself stays English.
const QStringList englishWeekdays{u"Monday"_qs, u"Tuesday"_qs,  u"Wednesday"_qs, u"Thursday"_qs,
                                  u"Friday"_qs, u"Saturday"_qs, u"Sunday"_qs};

} // namespace

class ListDateTest : public QObject
{
    Q_OBJECT

private slots:
    void list_data()
    {
        QTest::addColumn<QString>("locale");
        // The zone is kept as a name and turned into a QTimeZone in list(), so one row can use a
        // fixed-offset zone instead.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("expected");
        // Thursday 14 March 2024, 15:30 in Berlin.
        const double thursday = berlin(2024, 3, 14, 15, 30);
        const QByteArray berlinZone = "Europe/Berlin";
        // Fixes en_US, Berlin and the Thursday "now", so each US row gives only its tag, date and
        // expected label.
        const auto us = [&](const char *tag, double date, const QString &expected) {
            QTest::newRow(tag) << u"en_US"_qs << berlinZone << thursday << date << expected;
        };
        us("12h: morning", berlin(2024, 3, 14, 9, 5), u"9:05 AM"_qs);
        us("12h: afternoon", berlin(2024, 3, 14, 14, 30), u"2:30 PM"_qs);
        us("12h: midnight", berlin(2024, 3, 14, 0, 0), u"12:00 AM"_qs);
        us("later today", berlin(2024, 3, 14, 23, 59), u"11:59 PM"_qs);
        // Yesterday is counted by calendar day, not by 24-hour spans: 23:59 on the 13th is 15½
        // hours before now, 00:00 is 39½ hours before, and both read "Yesterday".
        us("yesterday, less than a day ago", berlin(2024, 3, 13, 23, 59), u"Yesterday"_qs);
        us("yesterday, more than a day ago", berlin(2024, 3, 13, 0, 0), u"Yesterday"_qs);
        // Two to six calendar days back give the weekday; Friday 8 March is six days before
        // Thursday 14 March.
        us("two days back", berlin(2024, 3, 12, 10, 0), u"Tuesday"_qs);
        us("three days back", berlin(2024, 3, 11, 23, 59), u"Monday"_qs);
        us("six days back", berlin(2024, 3, 8, 0, 0), u"Friday"_qs);
        // 23:59 on 7 March is only 6 days 15½ hours before now, but it is seven calendar days
        // back, so it falls to month and day.
        us("seven days back", berlin(2024, 3, 7, 23, 59), u"Mar 7"_qs);
        // A date after today is never a weekday or "Yesterday"; even tomorrow gets month and day.
        us("tomorrow", berlin(2024, 3, 15, 0, 0), u"Mar 15"_qs);
        us("next week", berlin(2024, 3, 20, 8, 0), u"Mar 20"_qs);
        // Any other year gives the short numeric form, in the past or the future.
        us("an earlier year", berlin(2023, 3, 14, 12, 0), u"3/14/23"_qs);
        us("a later year", berlin(2025, 1, 2, 12, 0), u"1/2/25"_qs);

        const auto de = [&](const char *tag, double date, const QString &expected) {
            QTest::newRow(tag) << u"de_DE"_qs << berlinZone << thursday << date << expected;
        };
        de("24h: no leading zero", berlin(2024, 3, 14, 9, 5), u"9:05"_qs);
        de("24h: afternoon", berlin(2024, 3, 14, 14, 30), u"14:30"_qs);
        // The 24-hour form has no leading zero, so midnight is "0:00".
        de("24h: midnight", berlin(2024, 3, 14, 0, 0), u"0:00"_qs);
        // "Yesterday" is the same English literal whatever the locale.
        de("Yesterday is not translated", berlin(2024, 3, 13, 8, 0), u"Yesterday"_qs);
        de("weekday in German", berlin(2024, 3, 12, 8, 0), u"Dienstag"_qs);
        de("month and day in German order", berlin(2024, 3, 7, 8, 0), u"7. März"_qs);
        de("numeric date in German order", berlin(2023, 3, 14, 8, 0), u"14.03.23"_qs);
        // en_GB uses a 24-hour clock and puts the day first. Its numeric form keeps a zero-padded
        // day and a four-digit year, unlike en_US.
        QTest::newRow("en_GB: 24h") << u"en_GB"_qs << berlinZone << thursday << berlin(2024, 3, 14, 9, 5) << u"9:05"_qs;
        QTest::newRow("en_GB: day first") << u"en_GB"_qs << berlinZone << thursday << berlin(2024, 3, 7, 9, 5)
                                          << u"7 Mar"_qs;
        QTest::newRow("en_GB: numeric") << u"en_GB"_qs << berlinZone << thursday << berlin(2023, 3, 7, 9, 5)
                                        << u"07/03/2023"_qs;

        // Wednesday 3 January 2024: the last week spans New Year.
        const double newYear = berlin(2024, 1, 3, 10, 0);
        // With now on Wednesday 3 January, 30 December is four calendar days back. It still shows
        // its weekday although it lies in the previous year, so the weekday rule comes before the
        // year rule.
        QTest::newRow("across New Year: four days back") << u"en_US"_qs << berlinZone << newYear
                                                         << berlin(2023, 12, 30, 10, 0) << u"Saturday"_qs;
        QTest::newRow("across New Year: six days back") << u"en_US"_qs << berlinZone << newYear
                                                        << berlin(2023, 12, 28, 10, 0) << u"Thursday"_qs;
        // Seven days back in the previous year goes straight to the numeric date, not to "Dec 27".
        QTest::newRow("across New Year: seven days back") << u"en_US"_qs << berlinZone << newYear
                                                          << berlin(2023, 12, 27, 23, 0) << u"12/27/23"_qs;
        QTest::newRow("across New Year: next week") << u"en_US"_qs << berlinZone << newYear
                                                    << berlin(2024, 1, 10, 10, 0) << u"Jan 10"_qs;

        // 23:30 UTC on 13 March, seen at 10:00 UTC on 14 March: the day depends on the zone.
        const double lateUTC = at(2024, 3, 13, 23, 30, QTimeZone::utc());
        // The same instant lands on different days. In UTC it is 23:30 on the 13th, so
        // "Yesterday". Berlin at UTC+1 gives 00:30 on the 14th, today. New York, behind UTC, stays
        // on the evening of the 13th. Kolkata at UTC+5:30 gives 05:00 on the 14th.
        const double morningUTC = at(2024, 3, 14, 10, 0, QTimeZone::utc());
        QTest::newRow("zone: UTC") << u"en_US"_qs << QByteArray("UTC") << morningUTC << lateUTC << u"Yesterday"_qs;
        QTest::newRow("zone: Berlin") << u"en_US"_qs << berlinZone << morningUTC << lateUTC << u"12:30 AM"_qs;
        QTest::newRow("zone: New York") << u"en_US"_qs << QByteArray("America/New_York") << morningUTC << lateUTC
                                        << u"Yesterday"_qs;
        QTest::newRow("zone: Kolkata") << u"en_US"_qs << QByteArray("Asia/Kolkata") << morningUTC << lateUTC
                                       << u"5:00 AM"_qs;
        QTest::newRow("zone: fixed offset") << u"en_US"_qs << QByteArray("UTC+01:00") << morningUTC << lateUTC
                                            << u"12:30 AM"_qs;
        // Summer time starts on 31 March 2024 in Berlin: that day has 23 hours.
        const double afterChange = berlin(2024, 4, 1, 12, 0);
        // Measured in real time, 23:30 on 30 March to noon on 1 April is only 35½ hours, because
        // 31 March has 23 hours. Counting calendar days still gives two days back, so "Saturday".
        QTest::newRow("short day: yesterday") << u"en_US"_qs << berlinZone << afterChange << berlin(2024, 3, 31, 0, 30)
                                              << u"Yesterday"_qs;
        QTest::newRow("short day: the day before") << u"en_US"_qs << berlinZone << afterChange
                                                   << berlin(2024, 3, 30, 23, 30) << u"Saturday"_qs;
        // A date that is NaN or infinite gives an empty string rather than a label.
        QTest::newRow("reject: no date") << u"en_US"_qs << berlinZone << thursday
                                         << std::numeric_limits<double>::quiet_NaN() << QString();
        QTest::newRow("reject: infinite date") << u"en_US"_qs << berlinZone << thursday
                                               << std::numeric_limits<double>::infinity() << QString();
        // A NaN "now" leaves no day to compare with, so the date falls back to the numeric form.
        QTest::newRow("no clock: the numeric date") << u"en_US"_qs << berlinZone
                                                    << std::numeric_limits<double>::quiet_NaN() << thursday
                                                    << u"3/14/24"_qs;
    }

    void list()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(double, now);
        QFETCH(double, date);
        QFETCH(QString, expected);
        // The "UTC+01:00" row is built as a 3600-second fixed offset. QVERIFY stops the row early
        // if the machine lacks the named zone.
        const QTimeZone timeZone = zone == "UTC+01:00" ? QTimeZone(3600) : QTimeZone(zone);
        QVERIFY(timeZone.isValid());
        QCOMPARE(ListDate::list(date, now, calendar(locale, timeZone)), expected);
    }

    void uses24h_data()
    {
        QTest::addColumn<OptionalPattern>("pattern");
        QTest::addColumn<bool>("expected");
        // A pattern with "h" is a 12-hour clock whether the period marker comes first or last.
        // Both "H" forms and a missing pattern count as 24-hour.
        QTest::newRow("h a") << OptionalPattern(u"h a"_qs) << false;
        QTest::newRow("a h (period first)") << OptionalPattern(u"a h"_qs) << false;
        QTest::newRow("HH") << OptionalPattern(u"HH"_qs) << true;
        QTest::newRow("H") << OptionalPattern(u"H"_qs) << true;
        QTest::newRow("no pattern") << OptionalPattern() << true;
    }

    void uses24h()
    {
        QFETCH(OptionalPattern, pattern);
        QFETCH(bool, expected);
        QCOMPARE(ListDate::uses24h(pattern), expected);
    }

    // The form the rows call reads the machine's clock, zone and locale.
    void systemCalendar()
    {
        const double now = Timestamp::now();
        // The one-argument form reads the machine's clock, so "now" is always today and must show
        // a time with a colon.
        const QString today = ListDate::list(now);
        QVERIFY2(today.contains(u':'), qPrintable(today));
        // Whether AM/PM appears must agree with uses24h() called with no pattern, which also reads
        // the machine's locale.
        QCOMPARE(today.endsWith(u"AM"_qs) || today.endsWith(u"PM"_qs), !ListDate::uses24h());
        const LocaleCalendar &current = LocaleCalendar::current();
        QCOMPARE(current.localeID(), LocaleCalendar::currentLocaleID());
        // addingDays returns something that is dereferenced here; one calendar day back from now
        // must read "Yesterday".
        QCOMPARE(ListDate::list(*current.calendar().addingDays(now, -1)), u"Yesterday"_qs);
    }

    // The deep run's date checks, at many moments instead of the one the run happens to start at.
    void dateChecks_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("now");
        QTest::addColumn<bool>("twentyFourHours");
        // 13 moments × 2 locales gives 26 rows. They cover each weekday, both sides of midnight,
        // both ends of the year, and Berlin's 23-hour and 25-hour days.
        const QList<std::pair<const char *, double>> moments{
            {"Monday noon", berlin(2024, 3, 11, 12, 0)},        {"Tuesday noon", berlin(2024, 3, 12, 12, 0)},
            {"Wednesday noon", berlin(2024, 3, 13, 12, 0)},     {"Thursday noon", berlin(2024, 3, 14, 12, 0)},
            {"Friday noon", berlin(2024, 3, 15, 12, 0)},        {"Saturday noon", berlin(2024, 3, 16, 12, 0)},
            {"Sunday noon", berlin(2024, 3, 17, 12, 0)},        {"just after midnight", berlin(2024, 3, 14, 0, 5)},
            {"just before midnight", berlin(2024, 3, 14, 23, 55)}, {"New Year's Day", berlin(2024, 1, 1, 0, 30)},
            {"New Year's Eve", berlin(2024, 12, 31, 23, 30)},   {"short summer-time day", berlin(2024, 3, 31, 12, 0)},
            {"long winter-time day", berlin(2024, 10, 27, 23, 30)}};
        for (const auto &[tag, now] : moments) {
            QTest::addRow("en_US, %s", tag) << u"en_US"_qs << now << false;
            QTest::addRow("de_DE, %s", tag) << u"de_DE"_qs << now << true;
        }
    }

    void dateChecks()
    {
        QFETCH(QString, locale);
        QFETCH(double, now);
        QFETCH(bool, twentyFourHours);
        const LocaleCalendar cal = calendar(locale, zone("Europe/Berlin"));
        const SearchCalendar &days = cal.calendar();
        const QLocale qtLocale(locale);
        QStringList localWeekdays;
        // Qt::Monday through Qt::Sunday run 1 to 7, so this collects the locale's long names in
        // week order.
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            localWeekdays.append(qtLocale.dayName(day, QLocale::LongFormat));

        // A date ahead of today (wrong clock) isn't shown as a weekday.
        const QString tomorrow = ListDate::list(*days.addingDays(now, 1), now, cal);
        QVERIFY2(!englishWeekdays.contains(tomorrow) && !localWeekdays.contains(tomorrow), qPrintable(tomorrow));
        // A future date must still produce some label, not an empty string.
        QVERIFY(!tomorrow.isEmpty());
        // Yesterday says Yesterday.
        QCOMPARE(ListDate::list(*days.addingDays(now, -1), now, cal), u"Yesterday"_qs);
        // Three days ago is its weekday, as the locale writes it.
        const double threeAgo = *days.addingDays(now, -3);
        // Works out the weekday separately from ListDate, by converting the timestamp to a date in
        // the calendar's zone.
        const int weekday = Timestamp::toDateTime(threeAgo).toTimeZone(days.timeZone).date().dayOfWeek();
        QCOMPARE(ListDate::list(threeAgo, now, cal), qtLocale.dayName(weekday, QLocale::LongFormat));
        // Today shows the time, with AM/PM on a 12-hour clock.
        QCOMPARE(ListDate::uses24h(LocaleCalendar::bestPattern(locale, u"j"_qs)), twentyFourHours);
        const QString today = ListDate::list(now, now, cal);
        QVERIFY2(today.contains(u':'), qPrintable(today));
        // Only the 12-hour locale is checked for the AM/PM suffix.
        if (!twentyFourHours)
            QVERIFY2(today.endsWith(u"AM"_qs) || today.endsWith(u"PM"_qs), qPrintable(today));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(ListDateTest)
#include "tst_ListDate.moc"
