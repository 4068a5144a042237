#include "EnumCases.h"
#include "GmailCategories.h"
#include "MailConnection.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <QTest>

#include <algorithm>

namespace {

const QStringList searchLines{
    u"C: P0001 UID SEARCH UID 1:* X-GM-RAW \"category:promotions\""_qs,
    u"C: P0002 UID SEARCH UID 1:* X-GM-RAW \"category:social\""_qs,
    u"C: P0003 UID SEARCH UID 1:* X-GM-RAW \"category:updates\""_qs,
    u"C: P0004 UID SEARCH UID 1:* X-GM-RAW \"category:forums\""_qs,
};

QString shown(const std::optional<QHash<quint32, InboxCategory>> &table)
{
    if (!table)
        return u"no answer"_qs;
    QList<quint32> uids = table->keys();
    std::sort(uids.begin(), uids.end());
    QStringList parts;
    for (quint32 uid : uids)
        parts.append(QString::number(uid) + u'=' + rawValue(table->value(uid)));
    return parts.join(u' ');
}

} // namespace

// Gmail's tab searches against a scripted Gmail: the four searches leave together, a later tab wins
// a UID found twice, and any failure is no answer rather than "everything Primary".
class tst_GmailCategories : public QObject {
    Q_OBJECT
private slots:
    void searches_data();
    void searches();
};

void tst_GmailCategories::searches_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("expected");

    QTest::newRow("forums count as updates")
        << QStringList{u"S: P0001 OK"_qs, u"S: P0002 OK"_qs, u"S: * SEARCH 9"_qs, u"S: P0003 OK"_qs,
                       u"S: * SEARCH 7"_qs, u"S: P0004 OK"_qs}
        << u"7=updates 9=updates"_qs;
    QTest::newRow("a later tab wins a UID found twice")
        << QStringList{u"S: * SEARCH 3 4 5"_qs, u"S: P0001 OK"_qs, u"S: * SEARCH 3"_qs, u"S: P0002 OK"_qs,
                       u"S: * SEARCH 4"_qs, u"S: P0003 OK"_qs, u"S: P0004 OK"_qs}
        << u"3=social 4=updates 5=promotions"_qs;
    QTest::newRow("empty answers: a table with nothing in it")
        << QStringList{u"S: * SEARCH"_qs, u"S: P0001 OK"_qs, u"S: * SEARCH"_qs, u"S: P0002 OK"_qs,
                       u"S: P0003 OK"_qs, u"S: P0004 OK"_qs}
        << u""_qs;
    QTest::newRow("values that are no UIDs are skipped")
        << QStringList{u"S: * SEARCH 5 abc -2 4294967296 NIL (1) \"6\""_qs, u"S: * 12 EXISTS"_qs,
                       u"S: P0001 OK"_qs, u"S: P0002 OK"_qs, u"S: P0003 OK"_qs, u"S: P0004 OK"_qs}
        << u"5=promotions 6=promotions"_qs;
    QTest::newRow("must be no answer: one search refused")
        << QStringList{u"S: * SEARCH 1"_qs, u"S: P0001 OK"_qs, u"S: P0002 BAD unknown search key X-GM-RAW"_qs,
                       u"S: * SEARCH 2"_qs, u"S: P0003 OK"_qs, u"S: P0004 OK"_qs}
        << u"no answer"_qs;
    QTest::newRow("must be no answer: connection dropped during the searches")
        << QStringList{u"S: * SEARCH 1"_qs, u"S: P0001 OK"_qs, u"X"_qs} << u"no answer"_qs;
    QTest::newRow("must be no answer: BYE") << QStringList{u"S: * BYE going away"_qs, u"X"_qs} << u"no answer"_qs;
}

void tst_GmailCategories::searches()
{
    QFETCH(QStringList, replies);
    QFETCH(QString, expected);

    ScriptedPeer peer(searchLines + replies);
    auto connection = MailConnection::open(u"127.0.0.1"_qs, peer.port());
    connection->timeout = 3;
    auto client = std::make_shared<IMAPClient>(ServerConfig{u"127.0.0.1"_qs, peer.port(), Security::none},
                                               u"user"_qs, u"pw"_qs, std::nullopt,
                                               IMAPClient::Session{connection, {u"IMAP4rev1"_qs, u"X-GM-EXT-1"_qs}});

    const auto table = TestSupport::run(GmailCategories::of(client, u"1:*"_qs));
    spinUntil([&] { return peer.done(); });
    QCOMPARE(peer.failures.join(u'\n'), QString());
    QVERIFY2(peer.done(), "the searches did not all go out");
    QCOMPARE(shown(table), expected);
}

QTEST_GUILESS_MAIN(tst_GmailCategories)
#include "tst_GmailCategories.moc"
