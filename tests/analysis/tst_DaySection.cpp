#include "DateFixtures.h"
#include "DaySection.h"
#include "MessageSummary.h"

#include <QTest>

using namespace DateFixtures;

namespace {

// The list's row type as far as day sections read it.
struct Row {
    MessageSummary message;
    friend bool operator==(const Row &, const Row &) = default;
};

double berlin(int year, int month, int day, int hour, int minute)
{
    return at(year, month, day, hour, minute, zone("Europe/Berlin"));
}

// Thursday 14 March 2024, 15:30 in Berlin.
const double thursday = berlin(2024, 3, 14, 15, 30);

Row row(double date)
{
    Row made;
    made.message.date = date;
    return made;
}

// "id:rows" per section.
QStringList shape(const QList<DaySection<Row>> &sections)
{
    QStringList parts;
    for (const DaySection<Row> &section : sections)
        parts.append(section.id + u':' + QString::number(section.items.size()));
    return parts;
}

} // namespace

using Dates = QList<double>;
Q_DECLARE_METATYPE(Dates)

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
        QTest::newRow("yesterday, more than a day ago") << u"en_US"_qs << berlin(2024, 3, 13, 0, 0) << u"Yesterday"_qs;
        QTest::newRow("two days back") << u"en_US"_qs << berlin(2024, 3, 12, 23, 0) << u"Tuesday"_qs;
        QTest::newRow("six days back") << u"en_US"_qs << berlin(2024, 3, 8, 0, 0) << u"Friday"_qs;
        QTest::newRow("seven days back") << u"en_US"_qs << berlin(2024, 3, 7, 23, 59) << u"March 7"_qs;
        QTest::newRow("tomorrow") << u"en_US"_qs << berlin(2024, 3, 15, 9, 0) << u"March 15"_qs;
        QTest::newRow("an earlier year") << u"en_US"_qs << berlin(2023, 3, 14, 9, 0) << u"March 14, 2023"_qs;
        QTest::newRow("en_GB: day first") << u"en_GB"_qs << berlin(2024, 3, 7, 9, 0) << u"7 March"_qs;
        QTest::newRow("en_GB: an earlier year") << u"en_GB"_qs << berlin(2023, 3, 14, 9, 0) << u"14 March 2023"_qs;
        QTest::newRow("de_DE: weekday") << u"de_DE"_qs << berlin(2024, 3, 11, 9, 0) << u"Montag"_qs;
        QTest::newRow("de_DE: Today is not translated") << u"de_DE"_qs << berlin(2024, 3, 14, 9, 0) << u"Today"_qs;
        QTest::newRow("de_DE: day and month") << u"de_DE"_qs << berlin(2024, 3, 7, 9, 0) << u"7. März"_qs;
        QTest::newRow("de_DE: an earlier year") << u"de_DE"_qs << berlin(2023, 3, 14, 9, 0) << u"14. März 2023"_qs;
    }

    void title()
    {
        QFETCH(QString, locale);
        QFETCH(double, day);
        QFETCH(QString, expected);
        QCOMPARE(daySectionTitle(day, thursday, calendar(locale, zone("Europe/Berlin"))), expected);
    }

    void group_data()
    {
        QTest::addColumn<Dates>("dates");
        QTest::addColumn<double>("now");
        QTest::addColumn<QStringList>("expected");
        Dates tenThenThree;
        for (int i = 0; i < 10; ++i)
            tenThenThree.append(berlin(2024, 3, 14, 15 - i, 0));
        for (int i = 0; i < 3; ++i)
            tenThenThree.append(berlin(2024, 3, 13, 20 - i, 0));
        QTest::newRow("empty list") << Dates() << thursday << QStringList();
        QTest::newRow("today, then yesterday") << tenThenThree << thursday
                                               << QStringList{u"Today-0:10"_qs, u"Yesterday-10:3"_qs};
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
        QTest::newRow("built before midnight") << lateEvening << berlin(2024, 3, 14, 23, 55)
                                               << QStringList{u"Today-0:1"_qs, u"Yesterday-1:1"_qs};
        QTest::newRow("built after midnight") << lateEvening << berlin(2024, 3, 15, 0, 5)
                                              << QStringList{u"Yesterday-0:1"_qs, u"Wednesday-1:1"_qs};
        Dates everyQuarterHour;
        for (double date = berlin(2024, 4, 1, 12, 0); date > berlin(2024, 3, 29, 0, 0); date -= 900)
            everyQuarterHour.append(date);
        QTest::newRow("across the change to summer time")
            << everyQuarterHour << berlin(2024, 4, 1, 12, 0)
            << QStringList{u"Today-0:49"_qs, u"Yesterday-49:92"_qs, u"Saturday-141:96"_qs, u"Friday-237:95"_qs};
        Dates autumn;
        for (double date = berlin(2024, 10, 28, 1, 0); date > berlin(2024, 10, 26, 23, 0); date -= 1800)
            autumn.append(date);
        QTest::newRow("across the change to winter time")
            << autumn << berlin(2024, 10, 28, 1, 0) << QStringList{u"Today-0:3"_qs, u"Yesterday-3:50"_qs, u"Saturday-53:1"_qs};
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
            rows.last().message.id = QString::number(rows.size());
        }
        const LocaleCalendar cal = calendar(u"en_US"_qs, zone("Europe/Berlin"));
        const QList<DaySection<Row>> sections = DaySection<Row>::group(rows, now, cal);
        QCOMPARE(shape(sections), expected);
        // Offsets run 0, 1, 2 … across the sections and point at the row they carry.
        qsizetype next = 0;
        for (const DaySection<Row> &section : sections) {
            QVERIFY(!section.items.isEmpty());
            QVERIFY(section.id.startsWith(section.title + u'-'));
            for (const auto &[offset, item] : section.items) {
                QCOMPARE(offset, next++);
                QCOMPARE(item.message.id, rows[offset].message.id);
                QCOMPARE(section.title, daySectionTitle(item.message.date, now, cal));
            }
        }
        QCOMPARE(next, rows.size());
    }

    // Sections carried over from the rows as they were agree with sections made afresh: rows above `from`
    // stand where they stood (one of them, `replaced`, with new contents), the rest changed.
    void update_data()
    {
        QTest::addColumn<Dates>("before");
        QTest::addColumn<Dates>("after");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("replaced");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const Dates week{berlin(2024, 3, 8, 9, 0),  berlin(2024, 3, 14, 9, 0), berlin(2024, 3, 14, 8, 0),
                         berlin(2024, 3, 13, 9, 0), berlin(2024, 3, 8, 10, 0), berlin(2024, 3, 8, 8, 0),
                         berlin(2024, 3, 7, 8, 0)};
        QTest::newRow("a row replaced where it stands") << week << week << int(week.size()) << 2;
        QTest::newRow("a row joins on top") << week << Dates{thursday} + week << 0 << -1;
        Dates middleGone = week;
        middleGone.remove(2, 2);
        QTest::newRow("rows leave mid-section, the next day's row moves up") << week << middleGone << 2 << 0;
        QTest::newRow("a section's only row leaves") << week << week.mid(0, 3) + week.mid(4) << 3 << 1;
        QTest::newRow("the last rows leave") << week << week.mid(0, 5) << 5 << 4;
        QTest::newRow("a row joins at the end, in the last section's day")
            << week << week + Dates{berlin(2024, 3, 7, 7, 0)} << int(week.size()) << -1;
        QTest::newRow("every row leaves") << week << Dates() << 0 << -1;
        QTest::newRow("an undated row joins undated rows")
            << Dates{thursday, nan, nan} << Dates{thursday, nan, nan, nan} << 3 << 0;
    }

    void update()
    {
        QFETCH(Dates, before);
        QFETCH(Dates, after);
        QFETCH(int, from);
        QFETCH(int, replaced);
        const auto rowsOf = [](const Dates &dates) {
            QList<Row> rows;
            for (double date : dates) {
                rows.append(row(date));
                rows.last().message.id = QString::number(rows.size());
            }
            return rows;
        };
        const QList<Row> was = rowsOf(before);
        QList<Row> is = rowsOf(after);
        if (replaced >= 0)
            is[replaced].message.subject = u"changed"_qs;
        const LocaleCalendar cal = calendar(u"en_US"_qs, zone("Europe/Berlin"));
        QList<DaySection<Row>> sections = DaySection<Row>::group(was, thursday, cal);
        DaySection<Row>::update(sections, is, replaced >= 0 ? QList<qsizetype>{replaced} : QList<qsizetype>(), from,
                                thursday, cal);
        // Undated rows never compare equal: the sections are compared by what they hold.
        const auto contents = [](const QList<DaySection<Row>> &made) {
            QStringList parts = shape(made);
            for (const DaySection<Row> &section : made) {
                for (const auto &[offset, item] : section.items)
                    parts.append(u"%1 %2 %3"_qs.arg(offset).arg(item.message.id, item.message.subject));
            }
            return parts;
        };
        QCOMPARE(contents(sections), contents(DaySection<Row>::group(is, thursday, cal)));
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
        QCOMPARE(daySectionTitle(*cal.calendar().addingDays(now, -1), now, cal), u"Yesterday"_qs);
        // A section header for a future date isn't a weekday.
        const QString inTwoDays = daySectionTitle(*cal.calendar().addingDays(now, 2), now, cal);
        QVERIFY2(std::any_of(inTwoDays.cbegin(), inTwoDays.cend(), [](QChar c) { return c.isDigit(); }),
                 qPrintable(inTwoDays));
    }
};

QTEST_GUILESS_MAIN(DaySectionTest)
#include "tst_DaySection.moc"
