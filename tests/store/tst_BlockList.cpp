/*
 * Table-driven checks of the two static BlockList helpers. entryFor turns an address or a bare
 * domain into a lower-cased block entry or none, and covers decides whether an entry matches a
 * sender. Each row gives the input and the expected output, and an absent entry is compared as an
 * empty QString.
 */
#include "BlockList.h"

#include <QtTest>

// The entries blocking makes and the senders they cover, without a store.
class tst_BlockList : public QObject {
    Q_OBJECT

private slots:
    void entryFor_data();
    void entryFor();
    void covers_data();
    void covers();
};

void tst_BlockList::entryFor_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("wholeDomain");
    QTest::addColumn<QString>("expected");
    QTest::newRow("address, lower-cased") << u"Ada@X.Example"_qs << false << u"ada@x.example"_qs;
    QTest::newRow("its domain") << u"Ada@X.Example"_qs << true << u"@x.example"_qs;
    QTest::newRow("a bare domain") << u"x.example"_qs << true << u"@x.example"_qs;
    // The domain is taken after the last at sign, so the quoted local part with its own at sign is
    // dropped: "a@b"@x.example gives @x.example.
    QTest::newRow("the last at sign") << u"\"a@b\"@x.example"_qs << true << u"@x.example"_qs;
    QTest::newRow("empty") << QString() << false << QString();
    // Input with no usable address or domain gives no entry, even when the whole domain is asked
    // for.
    QTest::newRow("spaces") << u"  "_qs << true << QString();
    QTest::newRow("at signs alone") << u"@@"_qs << true << QString();
}

void tst_BlockList::entryFor()
{
    QFETCH(QString, address);
    QFETCH(bool, wholeDomain);
    QFETCH(QString, expected);
    // value_or turns a missing entry into an empty string, so the rows with an empty expected
    // value mean that no entry is made.
    QCOMPARE(BlockList::entryFor(address, wholeDomain).value_or(QString()), expected);
}

void tst_BlockList::covers_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("covered");
    QTest::newRow("the address") << u"ada@x.example"_qs << u"ada@x.example"_qs << true;
    QTest::newRow("another address") << u"ada@x.example"_qs << u"bo@x.example"_qs << false;
    QTest::newRow("an address is no suffix") << u"ada@x.example"_qs << u"xada@x.example"_qs << false;
    QTest::newRow("the domain") << u"@x.example"_qs << u"bo@x.example"_qs << true;
    // A domain entry matches only the exact text after the at sign: neither a subdomain nor a
    // domain that merely ends in the same letters is covered.
    QTest::newRow("not a subdomain") << u"@x.example"_qs << u"bo@sub.x.example"_qs << false;
    QTest::newRow("not a look-alike") << u"@x.example"_qs << u"bo@evilx.example"_qs << false;
    QTest::newRow("the domain itself") << u"@x.example"_qs << u"@x.example"_qs << true;
}

void tst_BlockList::covers()
{
    QFETCH(QString, entry);
    QFETCH(QString, sender);
    QFETCH(bool, covered);
    QCOMPARE(BlockList::covers(entry, sender), covered);
    // The list overload must give the same answer when the entry is preceded by an unrelated one
    // that covers none of these senders.
    QCOMPARE(BlockList::covers(QList<QString>{u"other@y.example"_qs, entry}, sender), covered);
}

QTEST_GUILESS_MAIN(tst_BlockList)
#include "tst_BlockList.moc"
