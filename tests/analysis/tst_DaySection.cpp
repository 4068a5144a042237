/*
 * Tests how message rows are split into day sections and how each section is titled, with every
 * time read in the Europe/Berlin zone, mostly against one fixed Thursday afternoon. Rows carry
 * only a MessageSummary, and most tests set nothing but its date. shape() reduces a section list
 * to strings of id and row count, so a whole grouping can be compared at once. group() is checked
 * against fixed tables that include daylight-saving days and undated rows. update() is checked by
 * making inserts and removals through applied() and then demanding the same shape that a fresh
 * group() call gives.
 */
#include "DateFixtures.h"
#include "DaySection.h"
#include "MessageSummary.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

using namespace DateFixtures;

namespace {

// The list's row type as far as day sections read it.
struct Row {
    MessageSummary message;
    friend bool operator==(const Row &, const Row &) = default;
};

// Hands the wall-clock fields on with the Europe/Berlin zone, so every time in this file is read
// in one zone, including its daylight-saving changes.
double berlin(int year, int month, int day, int hour, int minute)
{
    return at(year, month, day, hour, minute, zone("Europe/Berlin"));
}

// Thursday 14 March 2024, 15:30 in Berlin.
const double thursday = berlin(2024, 3, 14, 15, 30);

// Makes a row with only its message date set; the other message fields keep their defaults.
Row row(double date)
{
    Row made;
    made.message.date = date;
    return made;
}

// "id:rows" per section.
QStringList shape(const QList<DaySection> &sections)
{
    // Each entry is the section's id, a colon and its row count. Judging by the expected strings,
    // the id is the title, a hyphen and the first row's index, as in Today-0:10.
    QStringList parts;
    for (const DaySection &section : sections)
        parts.append(section.id() + u':' + QString::number(section.count));
    return parts;
}

QList<Row> rowsOf(const QList<double> &dates)
{
    QList<Row> rows;
    for (double date : dates)
        rows.append(row(date));
    return rows;
}

// A row put in at `at` with the date given, or the row at `at` taken out.
struct Edit {
    int at;
    std::optional<double> inserted;
};

// Makes the edits to `rows`, followed as the store follows them.
DaySection::Changes applied(QList<Row> &rows, const QList<Edit> &edits)
{
    // Each edit is recorded right after it is made, so every later edit's index refers to the list
    // as the earlier edits left it.
    DaySection::Changes changes;
    for (const Edit &edit : edits) {
        if (edit.inserted) {
            rows.insert(edit.at, row(*edit.inserted));
            changes.inserted(edit.at);
        } else {
            rows.remove(edit.at);
            changes.removed(edit.at);
        }
    }
    return changes;
}

} // namespace

using Dates = QList<double>;
// Registered so that QTest can carry these lists in data columns.
Q_DECLARE_METATYPE(Dates)
using Edits = QList<Edit>;
Q_DECLARE_METATYPE(Edits)

class DaySectionTest : public QObject
{
    Q_OBJECT

private slots:
    void title_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("earlier today") << u"en_US"_qs << berlin(2024, 3, 14, 0, 0) << u"Today"_qs;
        QTest::newRow("later today") << u"en_US"_qs << berlin(2024, 3, 14, 23, 59) << u"Today"_qs;
        // Titles follow calendar days, not elapsed hours. Midnight of the day before is
        // thirty-nine and a half hours before the fixed 15:30, yet it reads Yesterday.
        QTest::newRow("yesterday, more than a day ago") << u"en_US"_qs << berlin(2024, 3, 13, 0, 0) << u"Yesterday"_qs;
        // Two to six days back give the weekday; seven days back switches to month and day.
        QTest::newRow("two days back") << u"en_US"_qs << berlin(2024, 3, 12, 23, 0) << u"Tuesday"_qs;
        QTest::newRow("six days back") << u"en_US"_qs << berlin(2024, 3, 8, 0, 0) << u"Friday"_qs;
        QTest::newRow("seven days back") << u"en_US"_qs << berlin(2024, 3, 7, 23, 59) << u"March 7"_qs;
        // A future day, even tomorrow, gets a month-day title rather than a weekday.
        QTest::newRow("tomorrow") << u"en_US"_qs << berlin(2024, 3, 15, 9, 0) << u"March 15"_qs;
        // An earlier year adds the year to the month-day form.
        QTest::newRow("an earlier year") << u"en_US"_qs << berlin(2023, 3, 14, 9, 0) << u"March 14, 2023"_qs;
        QTest::newRow("en_GB: day first") << u"en_GB"_qs << berlin(2024, 3, 7, 9, 0) << u"7 March"_qs;
        QTest::newRow("en_GB: an earlier year") << u"en_GB"_qs << berlin(2023, 3, 14, 9, 0) << u"14 March 2023"_qs;
        QTest::newRow("de_DE: weekday") << u"de_DE"_qs << berlin(2024, 3, 11, 9, 0) << u"Montag"_qs;
        // Today stays in English under de_DE, while weekdays and months follow the locale.
        QTest::newRow("de_DE: Today is not translated") << u"de_DE"_qs << berlin(2024, 3, 14, 9, 0) << u"Today"_qs;
        QTest::newRow("de_DE: day and month") << u"de_DE"_qs << berlin(2024, 3, 7, 9, 0) << u"7. März"_qs;
        QTest::newRow("de_DE: an earlier year") << u"de_DE"_qs << berlin(2023, 3, 14, 9, 0) << u"14. März 2023"_qs;
    }

    void title()
    {
        QFETCH(QString, locale);
        QFETCH(double, day);
        QFETCH(QString, expected);
        // The row's day and the current moment are both read through the same calendar and zone.
        QCOMPARE(daySectionTitle(day, thursday, calendar(locale, zone("Europe/Berlin"))), expected);
    }

    void group_data()
    {
        QTest::addColumn<Dates>("dates");
        QTest::addColumn<double>("now");
        QTest::addColumn<QStringList>("expected");
        // Ten Thursday rows from 15:00 downward, then three Wednesday evening rows, giving two
        // sections of 10 and 3.
        Dates tenThenThree;
        for (int i = 0; i < 10; ++i)
            tenThenThree.append(berlin(2024, 3, 14, 15 - i, 0));
        for (int i = 0; i < 3; ++i)
            tenThenThree.append(berlin(2024, 3, 13, 20 - i, 0));
        QTest::newRow("empty list") << Dates() << thursday << QStringList();
        QTest::newRow("today, then yesterday") << tenThenThree << thursday
                                               << QStringList{u"Today-0:10"_qs, u"Yesterday-10:3"_qs};
        // Sections are consecutive runs, not buckets: the pinned Friday row on top and the later
        // Friday rows get separate sections, Friday-0 and Friday-4.
        QTest::newRow("pinned row from last week on top")
            << Dates{berlin(2024, 3, 8, 9, 0), berlin(2024, 3, 14, 9, 0), berlin(2024, 3, 14, 8, 0),
                     berlin(2024, 3, 13, 9, 0), berlin(2024, 3, 8, 10, 0), berlin(2024, 3, 8, 8, 0),
                     berlin(2024, 3, 7, 8, 0), berlin(2023, 12, 1, 8, 0)}
            << thursday
            << QStringList{u"Friday-0:1"_qs, u"Today-1:2"_qs, u"Yesterday-3:1"_qs, u"Friday-4:2"_qs,
                           u"March 7-6:1"_qs, u"December 1, 2023-7:1"_qs};
        QTest::newRow("rows of one day share a section")
            << Dates{berlin(2024, 3, 14, 9, 0), berlin(2024, 3, 14, 0, 30), berlin(2024, 3, 13, 23, 30)}
            << berlin(2024, 3, 14, 9, 0) << QStringList{u"Today-0:2"_qs, u"Yesterday-2:1"_qs};
        // The store rebuilds its sections when the day changes; the same rows then read one day older.
        const Dates lateEvening{berlin(2024, 3, 14, 23, 50), berlin(2024, 3, 13, 9, 0)};
        // The same rows are grouped at two moments ten minutes apart across midnight. Each section
        // keeps its rows but reads one day older.
        QTest::newRow("built before midnight") << lateEvening << berlin(2024, 3, 14, 23, 55)
                                               << QStringList{u"Today-0:1"_qs, u"Yesterday-1:1"_qs};
        QTest::newRow("built after midnight") << lateEvening << berlin(2024, 3, 15, 0, 5)
                                              << QStringList{u"Yesterday-0:1"_qs, u"Wednesday-1:1"_qs};
        Dates everyQuarterHour;
        // Quarter-hours from Monday noon back to just after Friday's midnight. Today holds 00:00
        // to 12:00 inclusive, 49 rows, and the 23-hour spring-forward Sunday holds 92. Saturday
        // holds 96, and Friday holds 95 because the loop stops short of its midnight.
        for (double date = berlin(2024, 4, 1, 12, 0); date > berlin(2024, 3, 29, 0, 0); date -= 900)
            everyQuarterHour.append(date);
        QTest::newRow("across the change to summer time")
            << everyQuarterHour << berlin(2024, 4, 1, 12, 0)
            << QStringList{u"Today-0:49"_qs, u"Yesterday-49:92"_qs, u"Saturday-141:96"_qs, u"Friday-237:95"_qs};
        Dates autumn;
        // Half-hours from 01:00 back, stopping above Saturday 23:00. Today holds 01:00, 00:30 and
        // 00:00, the 25-hour fall-back Sunday holds 50 half-hours, and Saturday holds only 23:30.
        for (double date = berlin(2024, 10, 28, 1, 0); date > berlin(2024, 10, 26, 23, 0); date -= 1800)
            autumn.append(date);
        QTest::newRow("across the change to winter time")
            << autumn << berlin(2024, 10, 28, 1, 0) << QStringList{u"Today-0:3"_qs, u"Yesterday-3:50"_qs, u"Saturday-53:1"_qs};
        // NaN dates form one section with an empty title, seen as nothing before -1 in the
        // expected id.
        QTest::newRow("undated rows share a section")
            << Dates{thursday, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}
            << thursday << QStringList{u"Today-0:1"_qs, u"-1:2"_qs};
    }

    void group()
    {
        QFETCH(Dates, dates);
        QFETCH(double, now);
        QFETCH(QStringList, expected);
        QList<Row> rows;
        for (double date : dates) {
            rows.append(row(date));
            // Gives each row a distinct id, its one-based position in the list.
            rows.last().message.id = QString::number(rows.size());
        }
        const LocaleCalendar cal = calendar(u"en_US"_qs, zone("Europe/Berlin"));
        const QList<DaySection> sections = DaySection::group(rows, now, cal);
        QCOMPARE(shape(sections), expected);
        // The sections follow each other without a gap, and each row's day has its section's title.
        qsizetype next = 0;
        for (const DaySection &section : sections) {
            QVERIFY(section.count > 0);
            QCOMPARE(section.first, next);
            for (; next < section.end(); ++next)
                QCOMPARE(section.title, daySectionTitle(rows[next].message.date, now, cal));
        }
        // Ending the walk exactly at the list size means no trailing rows are left outside a
        // section.
        QCOMPARE(next, rows.size());
    }

    // Sections carried over from the rows as they were agree with sections made afresh, the changes followed
    // one row put in (a date) or taken out (none) at a time, as the store makes them.
    void update_data()
    {
        QTest::addColumn<Dates>("before");
        QTest::addColumn<Edits>("edits");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Friday (pinned), Today, Today, Yesterday, Friday, Friday, March 7.
        const Dates week{berlin(2024, 3, 8, 9, 0),  berlin(2024, 3, 14, 9, 0), berlin(2024, 3, 14, 8, 0),
                         berlin(2024, 3, 13, 9, 0), berlin(2024, 3, 8, 10, 0), berlin(2024, 3, 8, 8, 0),
                         berlin(2024, 3, 7, 8, 0)};
        // A removal edit, repeated seven times below to empty the seven-row week.
        const Edit out{0, std::nullopt};
        // With no edits, update must still leave sections that match a fresh grouping.
        QTest::newRow("rows replaced where they stand") << week << Edits();
        QTest::newRow("a row joins on top") << week << Edits{{0, thursday}};
        // The second removal at index 2 hits the row that moved into place, the Yesterday row, so
        // one Today row and the Yesterday row go.
        QTest::newRow("rows leave mid-section, the next day's row moves up") << week << Edits{{2, {}}, {2, {}}};
        QTest::newRow("a section's only row leaves") << week << Edits{{3, {}}};
        QTest::newRow("the last rows leave") << week << Edits{{5, {}}, {5, {}}};
        QTest::newRow("a row joins at the end, in the last section's day")
            << week << Edits{{7, berlin(2024, 3, 7, 7, 0)}};
        QTest::newRow("every row leaves") << week << Edits(7, out);
        QTest::newRow("an undated row joins undated rows") << Dates{thursday, nan, nan} << Edits{{3, nan}};
        QTest::newRow("a row joins mid-list, the sections below shift") << week << Edits{{3, berlin(2024, 3, 13, 10, 0)}};
        QTest::newRow("a day of its own opens between two") << week << Edits{{3, berlin(2024, 3, 12, 9, 0)}};
        // Removing index 1 three times takes out both Today rows and the Yesterday row. That
        // leaves the pinned Friday row next to the Friday run, and the two must merge into one
        // section.
        QTest::newRow("the days between two runs of a title leave, the runs join")
            << week << Edits{{1, {}}, {1, {}}, {1, {}}};
        QTest::newRow("a run splits around a row of another day") << week << Edits{{5, berlin(2024, 3, 10, 9, 0)}};
        QTest::newRow("a row leaves and another joins lower down")
            << week << Edits{{1, {}}, {5, berlin(2024, 3, 7, 9, 0)}};
        // Edits at one index apply in turn: a Thursday row joins at 4 and leaves again, then a
        // Friday row joins there.
        QTest::newRow("rows join and leave in one place") << week << Edits{{4, thursday}, {4, {}}, {4, berlin(2024, 3, 8, 11, 0)}};
        QTest::newRow("rows join above rows that joined") << week << Edits{{5, berlin(2024, 3, 8, 9, 30)}, {2, thursday}};
        QTest::newRow("an undated row joins among dated rows") << week << Edits{{4, nan}};
    }

    void update()
    {
        QFETCH(Dates, before);
        QFETCH(Edits, edits);
        const LocaleCalendar cal = calendar(u"en_US"_qs, zone("Europe/Berlin"));
        QList<Row> rows = rowsOf(before);
        QList<DaySection> sections = DaySection::group(rows, thursday, cal);
        // applied() changes the rows before update runs, so update sees the old sections, the new
        // rows and the changes between them.
        DaySection::update(sections, rows, applied(rows, edits), thursday, cal);
        QCOMPARE(shape(sections), shape(DaySection::group(rows, thursday, cal)));
    }

    // Seeded runs of random rows and changes, the days few so that titles repeat and runs join and split.
    void updateFollowsRandomChanges()
    {
        const LocaleCalendar cal = calendar(u"en_US"_qs, zone("Europe/Berlin"));
        const Dates days{thursday, berlin(2024, 3, 13, 9, 0), berlin(2024, 3, 12, 9, 0), berlin(2024, 3, 7, 9, 0),
                         berlin(2023, 3, 7, 9, 0), std::numeric_limits<double>::quiet_NaN()};
        // A fixed seed makes every run draw the same rounds, so a failing round number can be
        // replayed.
        QRandomGenerator random(43);
        for (int round = 0; round < 2000; ++round) {
            const auto someDay = [&] { return days[random.bounded(days.size())]; };
            Dates before;
            // Draws zero to 23 rows per round, so empty lists come up too.
            for (int i = random.bounded(24); i > 0; --i)
                before.append(someDay());
            // Mostly sorted by day, as the store lists them, so that long runs form.
            if (random.bounded(3) > 0)
                std::stable_sort(before.begin(), before.end(), [](double a, double b) { return a > b; });
            QList<Row> rows = rowsOf(before);
            QList<DaySection> sections = DaySection::group(rows, thursday, cal);
            Edits edits;
            qsizetype size = rows.size();
            // Draws one to five edits, with size tracking the list. Insert indices lie in 0..size
            // and removal indices in 0..size-1, and an empty list can only take an insert.
            for (int i = random.bounded(1, 6); i > 0; --i) {
                const bool insert = size == 0 || random.bounded(2);
                edits.append({int(random.bounded(size + (insert ? 1 : 0))), insert ? std::optional(someDay()) : std::nullopt});
                size += insert ? 1 : -1;
            }
            DaySection::update(sections, rows, applied(rows, edits), thursday, cal);
            const QStringList fresh = shape(DaySection::group(rows, thursday, cal));
            // The failure message names the round and both shapes, so a mismatch can be traced.
            QVERIFY2(shape(sections) == fresh, qPrintable(u"round %1: %2, fresh %3"_qs.arg(round).arg(
                                                   shape(sections).join(u' '), fresh.join(u' '))));
        }
    }

    // The deep run's section-header checks, at moments around the day's edges.
    void headerChecks_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("now");
        const QList<std::pair<const char *, double>> moments{
            {"Thursday noon", berlin(2024, 3, 14, 12, 0)},   {"Sunday noon", berlin(2024, 3, 17, 12, 0)},
            {"just after midnight", berlin(2024, 3, 14, 0, 5)}, {"just before midnight", berlin(2024, 3, 14, 23, 55)},
            {"New Year's Eve", berlin(2024, 12, 31, 23, 30)}, {"short summer-time day", berlin(2024, 3, 31, 12, 0)}};
        // Each moment is checked under both locales.
        for (const auto &[tag, now] : moments) {
            QTest::addRow("en_US, %s", tag) << u"en_US"_qs << now;
            QTest::addRow("de_DE, %s", tag) << u"de_DE"_qs << now;
        }
    }

    void headerChecks()
    {
        QFETCH(QString, locale);
        QFETCH(double, now);
        const LocaleCalendar cal = calendar(locale, zone("Europe/Berlin"));
        // Section headers: Today, Yesterday.
        QCOMPARE(daySectionTitle(now, now, cal), u"Today"_qs);
        // Stepping back one calendar day must read Yesterday even just after midnight or on the
        // short summer-time day.
        QCOMPARE(daySectionTitle(*cal.calendar().addingDays(now, -1), now, cal), u"Yesterday"_qs);
        // A section header for a future date isn't a weekday.
        const QString inTwoDays = daySectionTitle(*cal.calendar().addingDays(now, 2), now, cal);
        // Only checks for a digit, because the month-day form is spelled differently in each
        // locale.
        QVERIFY2(std::any_of(inTwoDays.cbegin(), inTwoDays.cend(), [](QChar c) { return c.isDigit(); }),
                 qPrintable(inTwoDays));
    }
};

// Creates a non-GUI application object before running the slots.
QTEST_GUILESS_MAIN(DaySectionTest)
#include "tst_DaySection.moc"
