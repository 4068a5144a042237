/*
 * Checks RelativeDate::named, which turns a time and a reference "now" into words in a given
 * locale. Each row gives an offset in seconds from one fixed moment. The rows cover past and
 * future times, English unit boundaries, named forms such as yesterday in English and German, and
 * non-finite input, which gives an empty string.
 */
#include "RelativeDate.h"

#include <QTest>

#include <cmath>
#include <limits>

// How long ago, in words: the unit chosen for each span and the named forms the locale has.
class tst_RelativeDate : public QObject {
    Q_OBJECT

private slots:
    void named_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("same moment") << 0.0 << u"en_US"_qs << u"now"_qs;
        QTest::newRow("seconds") << -30.0 << u"en_US"_qs << u"30 seconds ago"_qs;
        // 61 seconds gives 1 minute and 3599 gives 59 minutes, so whole units are counted by
        // rounding down.
        QTest::newRow("a minute and a bit") << -61.0 << u"en_US"_qs << u"1 minute ago"_qs;
        QTest::newRow("just under an hour") << -3599.0 << u"en_US"_qs << u"59 minutes ago"_qs;
        QTest::newRow("an hour") << -3600.0 << u"en_US"_qs << u"1 hour ago"_qs;
        QTest::newRow("a day") << -86400.0 << u"en_US"_qs << u"yesterday"_qs;
        QTest::newRow("two days") << -2 * 86400.0 << u"en_US"_qs << u"2 days ago"_qs;
        // Eight days takes the named form "last week", while fifteen days counts as 2 weeks.
        QTest::newRow("eight days") << -8 * 86400.0 << u"en_US"_qs << u"last week"_qs;
        QTest::newRow("fifteen days") << -15 * 86400.0 << u"en_US"_qs << u"2 weeks ago"_qs;
        QTest::newRow("two years") << -800 * 86400.0 << u"en_US"_qs << u"2 years ago"_qs;
        // 7300 seconds ahead is just over two hours, so the future form also counts whole hours.
        QTest::newRow("ahead") << 7300.0 << u"en_US"_qs << u"in 2 hours"_qs;
        QTest::newRow("German day") << -86400.0 << u"de_DE"_qs << u"gestern"_qs;
        QTest::newRow("not a number") << std::nan("") << u"en_US"_qs << QString();
        QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << u"en_US"_qs << QString();
    }
    void named()
    {
        QFETCH(double, offset);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // A fixed now keeps the expected words independent of the test machine's clock.
        const double now = 1'800'000'000;
        QCOMPARE(RelativeDate::named(now + offset, now, locale), text);
    }
};

QTEST_APPLESS_MAIN(tst_RelativeDate)
#include "tst_RelativeDate.moc"
