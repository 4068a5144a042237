/*
 * Checks ReaderPageMessage::from, which turns a JSON object posted by the reader page into a
 * message or into nothing. Each data row pairs the posted text with the expected act, id and
 * fields joined by bars. Together the rows show which fields survive for each act and which
 * malformed posts are dropped whole.
 */
#include "ReaderPageMessage.h"

#include <QJsonDocument>
#include <QTest>

class tst_ReaderPageMessage : public QObject
{
    Q_OBJECT

private slots:
    void from_data();
    void from();
};

void tst_ReaderPageMessage::from_data()
{
    // The raw JSON text as the page would post it; it is parsed to an object before from sees it.
    QTest::addColumn<QString>("posted");
    // The checked message as compact JSON of act, id and fields; empty when it is dropped.
    QTest::addColumn<QString>("kept");
    // An empty id still yields a message, so the id must be present but may be blank; with no
    // fields for this act the fields object is empty.
    QTest::newRow("shown") << uR"({"act":"shown","id":""})"_qs << uR"(shown||{})"_qs;
    QTest::newRow("ready")
        << uR"({"act":"ready","id":"","url":"wrmail://reader/page/2.html","width":640,"height":480,"extent":900})"_qs
        << uR"(ready||{"extent":900,"height":480,"url":"wrmail://reader/page/2.html","width":640})"_qs;
    QTest::newRow("link") << uR"({"act":"link","id":"","url":"https://x.example/"})"_qs
                          << uR"(link||{"url":"https://x.example/"})"_qs;
    QTest::newRow("shot") << uR"({"act":"shot","id":"m0","x":1,"y":2.5,"w":3,"h":4})"_qs
                          << uR"(shot|m0|{"h":4,"w":3,"x":1,"y":2.5})"_qs;
    QTest::newRow("addr") << uR"({"act":"addr","id":"","email":"a@x.example","name":"A"})"_qs
                          << uR"(addr||{"email":"a@x.example","name":"A"})"_qs;
    QTest::newRow("att") << uR"({"act":"att","id":"m1","i":0})"_qs << uR"(att|m1|{"i":0})"_qs;
    // Fields that do not belong to the act are left out rather than refusing the message, so
    // images keeps only act and id.
    QTest::newRow("extra fields dropped") << uR"({"act":"images","id":"m0","url":"https://x.example/"})"_qs
                                          << uR"(images|m0|{})"_qs;
    // Every row from here on expects no message: an unknown act, a wrong type, a missing id or
    // field, or an act spelled in another case.
    QTest::newRow("unknown act") << uR"({"act":"eval","id":"m0"})"_qs << QString();
    QTest::newRow("act not a string") << uR"({"act":1,"id":"m0"})"_qs << QString();
    QTest::newRow("no id") << uR"({"act":"images"})"_qs << QString();
    // The index must be a JSON number; the text "0" is refused rather than converted.
    QTest::newRow("index as text") << uR"({"act":"attsave","id":"m0","i":"0"})"_qs << QString();
    // With only x and y given and no w or h, the whole message is dropped.
    QTest::newRow("missing rectangle") << uR"({"act":"langMenu","id":"m0","x":1,"y":2})"_qs << QString();
    QTest::newRow("ready without the size it was drawn at")
        << uR"({"act":"ready","id":"","url":"wrmail://reader/page/2.html"})"_qs << QString();
    QTest::newRow("url not a string") << uR"({"act":"link","id":"","url":{"href":"x"}})"_qs << QString();
    QTest::newRow("act in another case") << uR"({"act":"Link","id":"","url":"https://x.example/"})"_qs << QString();
}

void tst_ReaderPageMessage::from()
{
    QFETCH(QString, posted);
    QFETCH(QString, kept);
    // A false result stands for a dropped message and becomes the empty string, which matches the
    // empty expected column.
    const auto message = ReaderPageMessage::from(QJsonDocument::fromJson(posted.toUtf8()).object());
    // QJsonObject keeps its keys sorted, so the compact text lists h, w, x, y whatever order the
    // page posted them in.
    const QString got = message ? message->act + u'|' + message->id + u'|'
                                      + QString::fromUtf8(QJsonDocument(message->fields).toJson(QJsonDocument::Compact))
                                : QString();
    QCOMPARE(got, kept);
}

QTEST_GUILESS_MAIN(tst_ReaderPageMessage)
#include "tst_ReaderPageMessage.moc"
