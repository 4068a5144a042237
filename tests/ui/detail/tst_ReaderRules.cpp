/*
 * Checks ReaderRules, which produces block lists as compact JSON rule arrays, matches URLs against
 * them and picks which list a thread needs. The all list blocks every http(s) and ws(s) address.
 * The trackers list has one rule per host fragment from TrackerCounter, plus a final websocket
 * rule. wanted chooses between the two lists, or neither, from the picture mode, the messages
 * allowed by id and the remembered senders.
 */
#include "ReaderPageFixture.h"
#include "ReaderRules.h"
#include "TrackerCounter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ReaderPageFixture;
using Kind = ReaderRules::Kind;

class tst_ReaderRules : public QObject
{
    Q_OBJECT

private slots:
    void listShape();
    void blocks_data();
    void blocks();
    void wanted_data();
    void wanted();
};

void tst_ReaderRules::listShape()
{
    // Two rules anchored at the scheme, so data, blob, about and ftp addresses match neither.
    const QString all = u"[{\"trigger\":{\"url-filter\":\"^https?://\"},\"action\":{\"type\":\"block\"}},"
                        "{\"trigger\":{\"url-filter\":\"^wss?://\"},\"action\":{\"type\":\"block\"}}]"_qs;
    QCOMPARE(ReaderRules::json(Kind::all), all);
    QCOMPARE(ReaderRules::identifier(Kind::all), u"wrenfield-block-remote"_qs);
    QCOMPARE(ReaderRules::identifier(Kind::trackers), u"wrenfield-block-trackers-1"_qs);

    const QString trackers = ReaderRules::json(Kind::trackers);
    // Spaces and newlines are absent because the JSON is written compact.
    QVERIFY(!trackers.contains(u' ') && !trackers.contains(u'\n'));
    const QJsonArray rules = QJsonDocument::fromJson(trackers.toUtf8()).array();
    const QStringList hosts = TrackerCounter::trackerHosts();
    // One rule per tracker host, plus one more for websockets, which comes last.
    QCOMPARE(rules.size(), hosts.size() + 1);
    // Full stops are escaped (two backslashes in the JSON text), nothing else of the fragment changes.
    QVERIFY(trackers.contains(u"\"^https?://[^/]*list-manage\\\\.com\""_qs));
    // The first rule follows the first host from trackerHosts. It is anchored to http(s) and
    // allows anything but a slash before the fragment, so the fragment can match inside the host
    // but never in the path.
    QCOMPARE(rules[0].toObject(), QJsonObject({{u"trigger"_qs, QJsonObject{{u"url-filter"_qs, u"^https?://[^/]*list-manage\\.com"_qs}}},
                                               {u"action"_qs, QJsonObject{{u"type"_qs, u"block"_qs}}}}));
    QCOMPARE(rules.last()[u"trigger"_qs][u"url-filter"_qs].toString(), u"^wss?://"_qs);
}

void tst_ReaderRules::blocks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("trackers");

    // all blocks every http(s) and ws(s) address; trackers blocks only tracker hosts and
    // websockets.
    QTest::newRow("https picture") << u"https://images.shop.example/a.png"_qs << true << false;
    QTest::newRow("http picture") << u"http://shop.example/a.png"_qs << true << false;
    QTest::newRow("websocket") << u"wss://live.example/socket"_qs << true << true;
    QTest::newRow("plain websocket") << u"ws://live.example/socket"_qs << true << true;
    QTest::newRow("tracker host") << u"https://eu1.list-manage.com/track/open.php?u=1"_qs << true << true;
    // [^/]* lets the fragment start anywhere in the host: in o123.sendgrid.net nothing before
    // sendgrid is a slash.
    QTest::newRow("tracker fragment inside host") << u"https://o123.sendgrid.net/wf/open"_qs << true << true;
    // The pattern has no end anchor, so a port after the host does not stop the match.
    QTest::newRow("tracker host with port") << u"http://x.mjt.lu:8080/oo/1.gif"_qs << true << true;
    // Here mailchimp comes only after the first slash, which [^/]* cannot cross, so the trackers
    // list lets the address through.
    QTest::newRow("tracker name only in path") << u"https://shop.example/mailchimp/logo.png"_qs << true << false;
    // The escaped dot matches only a dot, so X in its place is no tracker, though all still blocks
    // the https address.
    QTest::newRow("dot is literal") << u"https://listXmanage.com/a.png"_qs << true << false;
    // Schemes other than http(s) and ws(s) pass both lists.
    QTest::newRow("data picture") << u"data:image/png;base64,iVBORw0KGgo="_qs << false << false;
    QTest::newRow("blob") << u"blob:wrmail://reader/1234"_qs << false << false;
    QTest::newRow("about") << u"about:srcdoc"_qs << false << false;
    QTest::newRow("ftp") << u"ftp://files.example/a.png"_qs << false << false;
}

void tst_ReaderRules::blocks()
{
    QFETCH(QString, url);
    QFETCH(bool, all);
    QFETCH(bool, trackers);
    QCOMPARE(ReaderRules::blocks(Kind::all, url), all);
    QCOMPARE(ReaderRules::blocks(Kind::trackers, url), trackers);
}

void tst_ReaderRules::wanted_data()
{
    QTest::addColumn<PictureMode>("mode");
    QTest::addColumn<bool>("allowedByID");
    QTest::addColumn<bool>("rememberedSender");
    QTest::addColumn<int>("expected"); // -1: no list

    // blockTrackers wants the trackers list with nothing allowed, while loadAll wants no list at
    // all.
    QTest::newRow("block trackers") << PictureMode::blockTrackers << false << false << int(Kind::trackers);
    QTest::newRow("load all") << PictureMode::loadAll << true << false << -1;
    // In askFirst mode, allowing one message by id or remembering its sender is enough to move the
    // whole thread from the all list to the trackers list.
    QTest::newRow("ask, nothing allowed") << PictureMode::askFirst << false << false << int(Kind::all);
    QTest::newRow("ask, one message allowed") << PictureMode::askFirst << true << false << int(Kind::trackers);
    QTest::newRow("ask, sender remembered") << PictureMode::askFirst << false << true << int(Kind::trackers);
}

void tst_ReaderRules::wanted()
{
    QFETCH(PictureMode, mode);
    QFETCH(bool, allowedByID);
    QFETCH(bool, rememberedSender);
    QFETCH(int, expected);

    AppSettings settings;
    settings.pictureMode = mode;
    // Only the second message is allowed or remembered, which shows one message counts for the
    // thread.
    QList<MessageSummary> thread{message(0), message(1)};
    QSet<QString> allow;
    if (allowedByID)
        allow.insert(thread[1].id);
    if (rememberedSender)
        settings.rememberImageSenders = {thread[1].from.email};
    // The sender's address is upper-cased after the setting is stored, so wanted must match it
    // without regard to case.
    thread[1].from.email = thread[1].from.email.toUpper(); // remembered senders are kept lower-cased
    // wanted returns an empty optional when the page needs no block list.
    const std::optional<Kind> kind = ReaderRules::wanted(settings, thread, allow);
    QCOMPARE(kind ? int(*kind) : -1, expected);
}

QTEST_GUILESS_MAIN(tst_ReaderRules)
#include "tst_ReaderRules.moc"
