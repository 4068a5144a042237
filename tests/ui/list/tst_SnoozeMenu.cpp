/*
 * Checks SnoozeMenu's preset list against a fixed instant in a named zone. choices() turns each
 * data row's local time and three AppSettings hours into epoch seconds, asks SnoozeMenu::choices
 * for the presets, and prints each one back in the same zone as its title plus the local minute.
 * That makes rows on weekends, late in the evening or on a daylight-saving change easy to read
 * off. items() then checks the drop-down rows that SnoozeMenu::items builds from a ListFixture
 * store and a UTC en_US calendar, and that picking one writes snoozedUntil.
 */
#include "ListFixture.h"
#include "SnoozeMenu.h"

#include <QtTest>

// The snooze presets on an injected clock and zone: weekdays, evenings, weekends, the settings' hours
// and the days the clocks change.
class tst_SnoozeMenu : public QObject {
    Q_OBJECT

private slots:
    // Each expected list is in offer order, and a preset missing from a row is one the menu leaves
    // out at that time; choices() also requires every date to be after now and none earlier than
    // the one before it.
    void choices_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("now");
        // laterTodayHours, eveningHour, morningHour.
        QTest::addColumn<QList<int>>("hours");
        QTest::addColumn<QStringList>("expected");
        // With these defaults Later Today is three hours on and This Evening is 19:00, and the
        // expected rows put the weekend preset at 09:00, one hour after the 08:00 morning.
        const QList<int> defaults{3, 19, 8};
        const QString berlin = u"Europe/Berlin"_qs;
        QTest::newRow("Wednesday morning") << berlin << "2026-06-10 10:00:00" << defaults
            << QStringList{u"Later Today 2026-06-10 13:00"_qs, u"This Evening 2026-06-10 19:00"_qs,
                           u"Tomorrow Morning 2026-06-11 08:00"_qs, u"This Weekend 2026-06-13 09:00"_qs,
                           u"Next Week 2026-06-15 08:00"_qs};
        // At 23:00 the evening is past and three hours on is 02:00 the next day, so neither Later
        // Today nor This Evening is offered.
        QTest::newRow("late evening") << berlin << "2026-06-10 23:00:00" << defaults
            << QStringList{u"Tomorrow Morning 2026-06-11 08:00"_qs, u"This Weekend 2026-06-13 09:00"_qs,
                           u"Next Week 2026-06-15 08:00"_qs};
        // 15:00 + 3 h = 18:00, still before 19:00, so both presets stay.
        QTest::newRow("15:00 keeps both") << berlin << "2026-06-10 15:00:00" << defaults
            << QStringList{u"Later Today 2026-06-10 18:00"_qs, u"This Evening 2026-06-10 19:00"_qs,
                           u"Tomorrow Morning 2026-06-11 08:00"_qs, u"This Weekend 2026-06-13 09:00"_qs,
                           u"Next Week 2026-06-15 08:00"_qs};
        // 16:00 + 3 h = 19:00, the same moment as This Evening, so only Later Today is kept.
        QTest::newRow("16:00 drops the evening") << berlin << "2026-06-10 16:00:00" << defaults
            << QStringList{u"Later Today 2026-06-10 19:00"_qs, u"Tomorrow Morning 2026-06-11 08:00"_qs,
                           u"This Weekend 2026-06-13 09:00"_qs, u"Next Week 2026-06-15 08:00"_qs};
        // The seconds vanish from the printed time, so 18:35:20 + 3 h prints as 21:35; that is
        // after 19:00, and This Evening is not offered.
        QTest::newRow("18:35 evening too near") << berlin << "2026-06-10 18:35:20" << defaults
            << QStringList{u"Later Today 2026-06-10 21:35"_qs, u"Tomorrow Morning 2026-06-11 08:00"_qs,
                           u"This Weekend 2026-06-13 09:00"_qs, u"Next Week 2026-06-15 08:00"_qs};
        // With eight hours Later Today would fall at 01:00 on the 11th, after midnight, so it is
        // left out while This Evening is still offered.
        QTest::newRow("later today past midnight") << berlin << "2026-06-10 17:00:00" << QList<int>{8, 19, 8}
            << QStringList{u"This Evening 2026-06-10 19:00"_qs, u"Tomorrow Morning 2026-06-11 08:00"_qs,
                           u"This Weekend 2026-06-13 09:00"_qs, u"Next Week 2026-06-15 08:00"_qs};
        // On Friday at 21:00 Tomorrow Morning and This Weekend both land on Saturday, at 08:00 and
        // 09:00, and both are listed.
        QTest::newRow("Friday offers Saturday twice") << berlin << "2026-06-12 21:00:00" << defaults
            << QStringList{u"Tomorrow Morning 2026-06-13 08:00"_qs, u"This Weekend 2026-06-13 09:00"_qs,
                           u"Next Week 2026-06-15 08:00"_qs};
        // On a Saturday This Weekend gives way to Next Weekend, which comes last, a week on, on
        // the 20th.
        QTest::newRow("Saturday morning") << berlin << "2026-06-13 08:30:00" << defaults
            << QStringList{u"Later Today 2026-06-13 11:30"_qs, u"This Evening 2026-06-13 19:00"_qs,
                           u"Tomorrow Morning 2026-06-14 08:00"_qs, u"Next Week 2026-06-15 08:00"_qs,
                           u"Next Weekend 2026-06-20 09:00"_qs};
        // At Sunday 20:00 Tomorrow Morning is already Monday 08:00, the Next Week time, so Next
        // Week is not listed separately.
        QTest::newRow("Sunday evening offers Monday once") << berlin << "2026-06-14 20:00:00" << defaults
            << QStringList{u"Later Today 2026-06-14 23:00"_qs, u"Tomorrow Morning 2026-06-15 08:00"_qs,
                           u"Next Weekend 2026-06-20 09:00"_qs};
        // With morning hour 23 the weekend preset, elsewhere one hour after the morning hour,
        // stays at 23:00 on the same day.
        QTest::newRow("morning hour 23 caps the weekend") << berlin << "2026-06-10 10:00:00" << QList<int>{3, 19, 23}
            << QStringList{u"Later Today 2026-06-10 13:00"_qs, u"This Evening 2026-06-10 19:00"_qs,
                           u"Tomorrow Morning 2026-06-11 23:00"_qs, u"This Weekend 2026-06-13 23:00"_qs,
                           u"Next Week 2026-06-15 23:00"_qs};
        // 29 March 2026: Berlin's clocks jump from 02:00 to 03:00.
        QTest::newRow("tomorrow morning in the gap") << berlin << "2026-03-28 12:00:00" << QList<int>{3, 19, 2}
            << QStringList{u"Later Today 2026-03-28 15:00"_qs, u"This Evening 2026-03-28 19:00"_qs,
                           u"Tomorrow Morning 2026-03-29 03:00"_qs, u"Next Week 2026-03-30 02:00"_qs,
                           u"Next Weekend 2026-04-04 03:00"_qs};
        // 25 October 2026: 02:00 to 03:00 comes twice; the first is taken.
        QTest::newRow("tomorrow morning in the repeated hour") << berlin << "2026-10-24 12:00:00" << QList<int>{3, 19, 2}
            << QStringList{u"Later Today 2026-10-24 15:00"_qs, u"This Evening 2026-10-24 19:00"_qs,
                           u"Tomorrow Morning 2026-10-25 02:00 +02:00"_qs, u"Next Week 2026-10-26 02:00"_qs,
                           u"Next Weekend 2026-10-31 03:00"_qs};
        // New York on New Year's Eve at 22:30: the presets follow the calendar's own zone, and the
        // week rolls into 2027, with Saturday the 2nd and Monday the 4th.
        QTest::newRow("another zone") << u"America/New_York"_qs << "2026-12-31 22:30:00" << defaults
            << QStringList{u"Tomorrow Morning 2027-01-01 08:00"_qs, u"This Weekend 2027-01-02 09:00"_qs,
                           u"Next Week 2027-01-04 08:00"_qs};
    }

    void choices()
    {
        QFETCH(QString, zone);
        QFETCH(QString, now);
        QFETCH(QList<int>, hours);
        QFETCH(QStringList, expected);
        SearchCalendar calendar;
        // QTimeZone takes the IANA id as bytes; an unknown id gives an invalid zone, which the
        // next check stops on.
        calendar.timeZone = QTimeZone(zone.toUtf8());
        QVERIFY(calendar.timeZone.isValid());
        // The row's text is split by position: the first ten characters are the date and
        // everything from index 11 is the time, both read in the row's zone.
        const QDateTime local(QDate::fromString(now.left(10), u"yyyy-MM-dd"_qs),
                              QTime::fromString(now.mid(11), u"HH:mm:ss"_qs), calendar.timeZone);
        AppSettings settings;
        settings.laterTodayHours = hours[0];
        settings.eveningHour = hours[1];
        settings.morningHour = hours[2];
        // The menu works in epoch seconds as a double; here the fraction is always zero because
        // the local time was built from whole seconds.
        const double at = double(local.toSecsSinceEpoch());
        QStringList got;
        // previous starts at now, so the first choice goes through the same ordering check as the
        // rest.
        double previous = at;
        for (const SnoozeMenu::Choice &choice : SnoozeMenu::choices(at, calendar, settings)) {
            // Converting back in calendar.timeZone prints each preset as the zone's wall clock;
            // the qint64 cast drops any fraction of a second.
            const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(choice.date), calendar.timeZone);
            QString text = choice.title + u' ' + when.toString(u"yyyy-MM-dd HH:mm"_qs);
            // The repeated hour is told apart by its offset.
            if (expected.join(QString()).contains(u" +"_qs) && choice.title == u"Tomorrow Morning")
                text += u" +%1"_qs.arg(when.offsetFromUtc() / 3600, 2, 10, QChar(u'0')) + u":00"_qs;
            got.append(text);
            // Every preset must lie strictly after now and no earlier than the one before it, so
            // two presets on one instant pass but an earlier time listed later fails.
            QVERIFY(choice.date > at);
            QVERIFY(choice.date >= previous);
            previous = choice.date;
        }
        QCOMPARE(got, expected);
    }

    // The drop-down rows: one per preset, the time alone for today, the abbreviated date and the time
    // otherwise; a row snoozes exactly its ids until its time.
    void items()
    {
        ListFixture fixture;
        const QString id = fixture.add(1);
        // A UTC zone keeps the shown times equal to the UTC instants, and en_US gives the "Jun 11,
        // 2026, 8:00 AM" style the expected rows use.
        const LocaleCalendar calendar(SearchCalendar{QTimeZone::utc(), Qt::Sunday}, u"en_US"_qs);
        const QList<DropItem> rows = SnoozeMenu::items({id}, fixture.store(), calendar);
        QStringList got;
        for (const DropItem &row : rows) {
            // Every row must be a plain enabled action, with no glyph and no check mark.
            QVERIFY(row.kind == DropItem::Kind::action && row.enabled && !row.glyph && !row.checked);
            // ICU puts a narrow no-break space before the day period.
            got << row.title + u" · "_qs + row.detail.value_or(QString()).replace(QChar(0x202F), u' ');
        }
        // Presets for today show the time alone and later ones add the abbreviated date; the order
        // matches choices().
        QCOMPARE(got, (QStringList{u"Later Today · 1:00 PM"_qs, u"This Evening · 7:00 PM"_qs,
                                   u"Tomorrow Morning · Jun 11, 2026, 8:00 AM"_qs,
                                   u"This Weekend · Jun 13, 2026, 9:00 AM"_qs, u"Next Week · Jun 15, 2026, 8:00 AM"_qs}));
        // Row 2 is Tomorrow Morning, and calling its action is what writes the snooze checked
        // next.
        rows.at(2).action();
        // The comparison puts that snooze 22 hours after ListFixture::noon, the instant row 2
        // shows.
        QCOMPARE(fixture.store().messages().value(id).snoozedUntil, std::optional<double>(ListFixture::noon + 22 * 3600));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_SnoozeMenu)
#include "tst_SnoozeMenu.moc"
