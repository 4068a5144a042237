/*
 * Checks what TolerantDecoder salvages from saved JSON that fails to decode whole. repair keeps
 * each top-level key of a settings object that decodes and leaves the defaults for the rest, list
 * keeps the array elements that decode, and map drops only the entries that fail. Each test parses
 * its input with JsonCodec, calls one decoder entry point and compares the result with a value
 * built separately. For repair, that value is made by encoding the defaults, overwriting the
 * listed keys and decoding strictly, so the check compares two encodings.
 */
#include "Account.h"
#include "AppSettings.h"
#include "JsonCodec.h"
#include "LocalMeta.h"
#include "StoreFixtures.h"
#include "TolerantDecoder.h"

#include <QtTest>

// What survives of saved JSON that no longer decodes as a whole.
class tst_TolerantDecoder : public QObject {
    Q_OBJECT

private slots:
    void repairSettings_data();
    void repairSettings();
    void accountsOverPlaceholder();
    void accountsWithoutIdEachGetTheirOwn();
    void listKeepsWhatDecodes();
    void mapDropsOnlyBadEntries();
};

namespace {

// The parse result is ignored and the document is returned as it is, so this is used only on
// literals written in the tests; repairSettings checks the parse itself where the input is the
// data under test.
rapidjson::Document parsed(const char *json)
{
    rapidjson::Document document;
    JsonCodec::parse(QByteArrayView(json), document);
    return document;
}

} // namespace

// Each row pairs stored JSON with only the keys expected to differ from the defaults: a key with
// an unknown enum value, a wrong type or a null falls back while its neighbours survive.
void tst_TolerantDecoder::repairSettings_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected"); // the changes expected over the defaults, as JSON

    QTest::newRow("bad enum among good keys")
        << QByteArray(R"({"finishedOnboarding":true,"appearance":"sepia","checkEveryMinutes":7})")
        << QByteArray(R"({"finishedOnboarding":true,"checkEveryMinutes":7})");
    QTest::newRow("older version: missing keys and a new enum value")
        << QByteArray(R"({"sidebarAccounts":"somethingNew","undoSendSeconds":30,"appearance":"dark"})")
        << QByteArray(R"({"undoSendSeconds":30,"appearance":"dark"})");
    QTest::newRow("unknown key is carried and ignored")
        << QByteArray(R"({"fromTheFuture":[1,2],"keepMonths":12})") << QByteArray(R"({"keepMonths":12})");
    // Repair works on whole top-level keys, so one bad value inside senderTabs loses the good
    // entry beside it too, unlike map, which drops single entries.
    QTest::newRow("one bad entry drops the whole nested map")
        << QByteArray(R"({"senderTabs":{"a@x.example":"primary","b@x.example":"spam"},"keepMonths":6})")
        << QByteArray(R"({"keepMonths":6})");
    QTest::newRow("null for a required field takes the default")
        << QByteArray(R"({"checkEveryMinutes":null,"keepMonths":6})") << QByteArray(R"({"keepMonths":6})");
    QTest::newRow("null for an optional field is absent")
        << QByteArray(R"({"defaultSignatureID":null,"keepMonths":6})") << QByteArray(R"({"keepMonths":6})");
    // The test sees only the result: both bad keys fall back and keepMonths still comes through.
    QTest::newRow("two bad keys go in two passes")
        << QByteArray(R"({"appearance":"sepia","layout":"diagonal","keepMonths":6})")
        << QByteArray(R"({"keepMonths":6})");
    // A root that is not an object gives nothing to keep, so the result is the plain defaults and
    // the expected changes are empty.
    QTest::newRow("array instead of object") << QByteArray("[1]") << QByteArray("{}");
    QTest::newRow("string instead of object") << QByteArray(R"("settings")") << QByteArray("{}");
    QTest::newRow("number instead of object") << QByteArray("5") << QByteArray("{}");
    QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
}

void tst_TolerantDecoder::repairSettings()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    rapidjson::Document document;
    QVERIFY(JsonCodec::parse(stored, document));
    const AppSettings repaired = TolerantDecoder::repair(&document, AppSettings());

    // The expected value: the defaults with only the listed keys changed.
    rapidjson::Document want;
    // rapidjson's operator[] expects the member to exist, so every key in an expected row must be
    // one the encoded defaults already hold; CopyFrom deep-copies into want's allocator, so want
    // does not point into changes.
    QVERIFY(JsonCodec::parse(*JsonCodec::encode(AppSettings()), want));
    rapidjson::Document changes = parsed(expected.constData());
    for (auto member = changes.MemberBegin(); member != changes.MemberEnd(); ++member)
        want[member->name].CopyFrom(member->value, want.GetAllocator());
    // The patched JSON must decode strictly; if it does not, the row's expected value is not a
    // valid AppSettings and the test fails here, not at the comparison.
    const std::optional<AppSettings> wanted = TolerantDecoder::decode<AppSettings>(want);
    QVERIFY(wanted);
    // Comparing encodings makes every field the encoder writes count toward equality.
    QCOMPARE(*JsonCodec::encode(repaired), *JsonCodec::encode(*wanted));
}

void tst_TolerantDecoder::accountsOverPlaceholder()
{
    // The array holds four elements: a full account, a copy without auth and roleOverrides, an
    // object with only a nickname, and a bare string. The copy is expected to decode equal to the
    // full one, and of the last two, one is dropped and the other becomes the factory's
    // placeholder, giving three.
    const Account valid = StoreFixtures::account(u"acct-1"_qs);
    rapidjson::Document document;
    QVERIFY(JsonCodec::parse("[" + *JsonCodec::encode(valid) + "]", document));
    // The allocator constructor deep-copies element 0, so removing members from the copy leaves
    // the first element whole.
    rapidjson::Value older(document[0], document.GetAllocator());
    older.RemoveMember("auth");
    older.RemoveMember("roleOverrides");
    document.PushBack(older, document.GetAllocator());
    rapidjson::Value stranger(rapidjson::kObjectType);
    stranger.AddMember("nickname", "x", document.GetAllocator());
    document.PushBack(stranger, document.GetAllocator());
    document.PushBack("not an account", document.GetAllocator());

    // A fixed id and createdAt make the placeholder unlike any decoded account, so the comparison
    // shows where the factory was used.
    Account placeholder;
    placeholder.id = u"PLACEHOLDER"_qs;
    placeholder.createdAt = 1;
    const QList<Account> accounts =
        TolerantDecoder::list<Account>(&document, std::function<Account()>([&] { return placeholder; }));
    QCOMPARE(accounts.size(), 3);
    QCOMPARE(accounts[0], valid);
    QCOMPARE(accounts[1], valid);
    QCOMPARE(accounts[2], placeholder);
}

// Both objects lack an id; each decoded account gets a non-empty id and the two differ, so missing
// ids are filled per element, not shared.
void tst_TolerantDecoder::accountsWithoutIdEachGetTheirOwn()
{
    rapidjson::Document document = parsed(R"([{"email":"a@x.example"},{"email":"b@x.example"}])");
    const QList<Account> accounts =
        TolerantDecoder::list<Account>(&document, std::function<Account()>([] { return Account(); }));
    QCOMPARE(accounts.size(), 2);
    QCOMPARE(accounts[0].email, u"a@x.example"_qs);
    QVERIFY(!accounts[0].id.isEmpty());
    QVERIFY(accounts[0].id != accounts[1].id);
}

// Non-strings, null included, are skipped with the order of the rest kept; a null pointer and an
// object root both give an empty list.
void tst_TolerantDecoder::listKeepsWhatDecodes()
{
    rapidjson::Document texts = parsed(R"(["a",5,null,"b"])");
    QCOMPARE(TolerantDecoder::list<QString>(&texts), (QList<QString>{u"a"_qs, u"b"_qs}));
    QVERIFY(TolerantDecoder::list<QString>(nullptr).isEmpty());
    rapidjson::Document object = parsed(R"({"a":1})");
    QVERIFY(TolerantDecoder::list<QString>(&object).isEmpty());
}

// Only k2 fails, since its pinned is a string; the result keeps k1 and k3 in QMap's sorted key
// order, and k3's category string decodes to the enum.
void tst_TolerantDecoder::mapDropsOnlyBadEntries()
{
    rapidjson::Document document =
        parsed(R"({"k1":{"labels":[],"pinned":true},"k2":{"labels":[],"pinned":"yes"},"k3":{"labels":["x"],"pinned":false,"category":"social"}})");
    const QMap<QString, LocalMeta> map = TolerantDecoder::map<LocalMeta>(&document);
    QCOMPARE(map.keys(), (QList<QString>{u"k1"_qs, u"k3"_qs}));
    QVERIFY(map[u"k1"_qs].pinned);
    QCOMPARE(map[u"k3"_qs].category, std::optional<InboxCategory>(InboxCategory::social));
    QVERIFY(TolerantDecoder::map<LocalMeta>(nullptr).isEmpty());
}

QTEST_GUILESS_MAIN(tst_TolerantDecoder)
#include "tst_TolerantDecoder.moc"
