/*
 * Checks each smart box against its expected title, icon name and colour, and checks that its raw
 * value matches the row's tag. looks_data builds one row per box, and QtTest runs looks once for
 * each row, fetching that row's columns.
 */
#include "SmartBoxInfo.h"

#include <QTest>

// SmartBox must be registered as a metatype before it can be a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(SmartBox)

class SmartBoxInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void looks_data()
    {
        QTest::addColumn<SmartBox>("box");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<uint>("color");
        // The row tag is compared with rawValue(box) at the end of looks, so each tag must be
        // spelled exactly as that box's raw value.
        QTest::newRow("waiting") << SmartBox::waiting << u"Waiting on Others"_qs << u"clock-01"_qs << 0xF59E0Bu;
        QTest::newRow("codes") << SmartBox::codes << u"Codes & Links"_qs << u"key-01"_qs << 0x14B8A6u;
        QTest::newRow("security") << SmartBox::security << u"Security"_qs << u"shield-01"_qs << 0x3B82F6u;
        QTest::newRow("receipts") << SmartBox::receipts << u"Receipts"_qs << u"file-02"_qs << 0x22C55Eu;
        QTest::newRow("travel") << SmartBox::travel << u"Travel"_qs << u"location-01"_qs << 0x0EA5E9u;
        QTest::newRow("newsletters") << SmartBox::newsletters << u"Newsletters"_qs << u"book-open-01"_qs << 0x8B5CF6u;
        QTest::newRow("promotions") << SmartBox::promotions << u"Promotions"_qs << u"megaphone-01"_qs << 0xEC4899u;
        QTest::newRow("social") << SmartBox::social << u"Social"_qs << u"user-group"_qs << 0x6366F1u;
        QTest::newRow("updates") << SmartBox::updates << u"Updates"_qs << u"notification-01"_qs << 0xF97316u;
    }

    void looks()
    {
        QFETCH(SmartBox, box);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(uint, color);
        // The fetched locals title, icon and color hide the free functions of the same names, so
        // the leading :: is what reaches those functions.
        QCOMPARE(::title(box), title);
        QCOMPARE(::icon(box), icon);
        // The colour is cast to uint so it compares with the unsigned literals in the data rows.
        QCOMPARE(uint(::color(box)), color);
        // The id is the raw value.
        QCOMPARE(rawValue(box), QString::fromLatin1(QTest::currentDataTag()));
    }
};

QTEST_GUILESS_MAIN(SmartBoxInfoTest)
#include "tst_SmartBoxInfo.moc"
