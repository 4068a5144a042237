/*
 * Tests the translation pipeline piece by piece and then end to end. The pieces are language
 * lookup, masking of fragments that must come through unchanged, grouping texts into requests
 * under a size budget, and building and reading the numbered '[n] text' format. The end-to-end
 * tests point a fresh `AIStoreFixture` at a `MockModelServer`, queue canned HTTP replies, and
 * drive the asynchronous `translate` task to completion with `TestSupport::run`. A failed request
 * among several leaves only its entries empty. An empty input, or a failure of the only request,
 * surfaces as an `AIError`.
 */
#include "AIError.h"
#include "AIStoreFixture.h"
#include "AITranslator.h"
#include "MockModelServer.h"
#include "RunTask.h"
#include "TestModes.h"
#include "TranslateLanguages.h"

#include <QJsonArray>
#include <QtTest>

// Translation targets, the protected pieces of a text, request grouping, reading numbered answers,
// and a whole translation over a local model server where one request of three fails.
class tst_AITranslator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void languages_data();
    void languages();
    void isAlready_data();
    void isAlready();
    void mask_data();
    void mask();
    void unmaskTenPieces();
    void chunks_data();
    void chunks();
    void parse_data();
    void parse();
    void prompt();
    void translateKeepsWhatArrived();
    void translateFailures();
};

namespace {

// Wraps text in the chat response shape the mock server sends back, a compact JSON object whose
// `message.content` holds the answer.
QByteArray ollamaAnswer(const QString &text)
{
    return QJsonDocument(QJsonObject{{u"message"_qs, QJsonObject{{u"content"_qs, text}}}}).toJson(QJsonDocument::Compact);
}

// Gives each test its own store, configured for the local model provider at the mock server's base
// URL, so requests reach only that server. The returned fixture must outlive the `translate` call
// that uses its store.
std::unique_ptr<AIStoreFixture> storeFor(const MockModelServer &server)
{
    auto fixture = std::make_unique<AIStoreFixture>();
    AppSettings settings = fixture->store().settings();
    settings.aiProvider = AIProvider::ollama;
    settings.ollamaURL = server.base();
    fixture->store().setSettings(settings);
    return fixture;
}

} // namespace

// Sets the test-mode arguments once, before any slot runs.
void tst_AITranslator::initTestCase()
{
    TestModes::setArguments({u"tst_AITranslator"_qs});
}

// Each row gives a code, the code it resolves to, and that entry's name, flag, platform flag and
// `languageCode()`. 'zh' resolves to the zh-Hans entry while `languageCode()` still reports 'zh'.
// A code known only from locale data gets its name from there and a globe flag. An unknown code
// comes back with itself as the name.
void tst_AITranslator::languages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("onMac");
    QTest::addColumn<QString>("languageCode");
    QTest::newRow("en: the first row") << u"en"_qs << u"en"_qs << u"English"_qs << u"🇺🇸"_qs << true << u"en"_qs;
    QTest::newRow("zh: Chinese") << u"zh"_qs << u"zh-Hans"_qs << u"Chinese"_qs << u"🇨🇳"_qs << true << u"zh"_qs;
    QTest::newRow("hinglish") << u"hinglish"_qs << u"hinglish"_qs << u"Hinglish"_qs << u"🇮🇳"_qs << false << u"hinglish"_qs;
    QTest::newRow("sv: from the locale data") << u"sv"_qs << u"sv"_qs << u"Swedish"_qs << u"🌐"_qs << true << u"sv"_qs;
    QTest::newRow("unknown code: itself") << u"qqq"_qs << u"qqq"_qs << u"qqq"_qs << u"🌐"_qs << true << u"qqq"_qs;
}

void tst_AITranslator::languages()
{
    QFETCH(QString, code);
    QFETCH(QString, resolved);
    QFETCH(QString, name);
    QFETCH(QString, flag);
    QFETCH(bool, onMac);
    QFETCH(QString, languageCode);
    const TranslateLanguage language = TranslateLanguages::language(code);
    QCOMPARE(language.code, resolved);
    QCOMPARE(language.name, name);
    QCOMPARE(language.flag, flag);
    QCOMPARE(language.onMac, onMac);
    QCOMPARE(language.languageCode(), languageCode);
    // The curated list holds 17 entries, so adding or removing one means updating this count.
    QCOMPARE(TranslateLanguages::all().size(), 17);
}

// A text needs no translation when its detected language shares the base language with the target,
// so zh-Hant against zh-Hans, or pt-BR against pt, counts as already there. No detection means
// translate. Hinglish is never treated as already reached, even from Hindi.
void tst_AITranslator::isAlready_data()
{
    QTest::addColumn<QString>("detected");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("already");
    QTest::newRow("zh-Hant is Chinese") << u"zh-Hant"_qs << u"zh-Hans"_qs << true;
    QTest::newRow("pt-BR is Portuguese") << u"pt-BR"_qs << u"pt"_qs << true;
    QTest::newRow("nothing detected") << QString() << u"en"_qs << false;
    QTest::newRow("Hinglish never") << u"hi"_qs << u"hinglish"_qs << false;
    QTest::newRow("German is not English") << u"de"_qs << u"en"_qs << false;
}

void tst_AITranslator::isAlready()
{
    QFETCH(QString, detected);
    QFETCH(QString, target);
    QFETCH(bool, already);
    // A null detected string stands for "nothing detected" and becomes an empty optional.
    const std::optional<QString> guess = detected.isNull() ? std::nullopt : std::optional<QString>(detected);
    QCOMPARE(TranslateLanguages::isAlready(guess, TranslateLanguages::language(target)), already);
}

// Pieces that must survive translation are replaced, in order of appearance, by {1}, {2} and so
// on, and returned in that same order. These include amounts with a currency sign or 'Rs.', links,
// email addresses, bare domains with a path, '#' numbers and letter-digit order codes. A full stop
// after a link stays in the text, and an ordinary hyphenated word is left alone.
void tst_AITranslator::mask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("amount, link, number") << u"Pay $1,250.00 at https://pay.example/inv?id=7. before #4821"_qs
                                          << u"Pay {1} at {2}. before {3}"_qs
                                          << QStringList{u"$1,250.00"_qs, u"https://pay.example/inv?id=7"_qs, u"#4821"_qs};
    QTest::newRow("address and domain") << u"Write to help@desk.example or see desk.io/faq."_qs
                                        << u"Write to {1} or see {2}."_qs
                                        << QStringList{u"help@desk.example"_qs, u"desk.io/faq"_qs};
    QTest::newRow("order code, not well-known") << u"Order AB-12-XY is well-known"_qs << u"Order {1} is well-known"_qs
                                                << QStringList{u"AB-12-XY"_qs};
    QTest::newRow("rupees") << u"Rs. 500 only"_qs << u"{1} only"_qs << QStringList{u"Rs. 500"_qs};
    QTest::newRow("nothing to protect") << u"Bis morgen"_qs << u"Bis morgen"_qs << QStringList();
}

void tst_AITranslator::mask()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QFETCH(QStringList, pieces);
    const auto [maskedText, found] = AITranslator::mask(text);
    QCOMPARE(maskedText, masked);
    QCOMPARE(found, pieces);
    // Unmasking the masked text with the same pieces must give back the original exactly.
    QCOMPARE(AITranslator::unmask(maskedText, found), text);
}

// With ten pieces, '{10}' must be replaced whole rather than read as '{1}' followed by '0'.
// Placeholders may also appear in any order.
void tst_AITranslator::unmaskTenPieces()
{
    QStringList pieces;
    for (int i = 1; i <= 10; ++i)
        pieces << u"#%1"_qs.arg(i * 100);
    QCOMPARE(AITranslator::unmask(u"{10} bei {1}"_qs, pieces), u"#1000 bei #100"_qs);
    QCOMPARE(AITranslator::unmask(u"{2} bei {1}"_qs, {u"A"_qs, u"B"_qs}), u"B bei A"_qs);
}

// Texts are grouped into runs of consecutive indices. A text whose addition would push the group
// past the budget starts a new group, and an empty text still joins the group before it. With
// budget 6000 and sizes 5000, 2000, 100: 5000+2000 is over, so text 0 stands alone and texts 1 and
// 2 share a group. In the second row the 3000-character text is already over budget, yet the empty
// text joins it.
void tst_AITranslator::chunks_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("budget");
    QTest::addColumn<QList<QList<int>>>("groups");
    QTest::newRow("5000, 2000, 100") << QList<int>{5000, 2000, 100} << 6000 << QList<QList<int>>{{0}, {1, 2}};
    QTest::newRow("long text alone, empty after it") << QList<int>{100, 3000, 0, 50} << 1400
                                                     << QList<QList<int>>{{0}, {1, 2}, {3}};
    QTest::newRow("none") << QList<int>() << 6000 << QList<QList<int>>();
}

void tst_AITranslator::chunks()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, budget);
    QFETCH(QList<QList<int>>, groups);
    QStringList texts;
    for (const int size : sizes)
        texts << QString(size, u'w');
    QCOMPARE(AITranslator::chunks(texts, budget), groups);
}

// Answers are read line by line as '[n] text', with n counted from 1. Lines may come in any order
// and carry surrounding blanks. Numbers beyond the requested count are ignored, and the first line
// with a given number wins. A number with no text gives nothing for that entry, and the following
// line is not borrowed as its text.
void tst_AITranslator::parse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("entries");
    const QString none;
    QTest::newRow("any order") << u"[2] Hallo\n[1] Welt"_qs << 2 << QStringList{u"Welt"_qs, u"Hallo"_qs};
    QTest::newRow("out of range") << u"[3] x\n [1]  eins "_qs << 2 << QStringList{u"eins"_qs, none};
    QTest::newRow("empty line left empty") << u"[1]\n[2] zwei"_qs << 2 << QStringList{none, u"zwei"_qs};
    QTest::newRow("first of a number counts") << u"[1] a\n[1] b"_qs << 1 << QStringList{u"a"_qs};
    QTest::newRow("no number on the next line") << u"[1]\n[2] zwei"_qs << 1 << QStringList{none};
}

void tst_AITranslator::parse()
{
    QFETCH(QString, answer);
    QFETCH(int, count);
    QFETCH(QStringList, entries);
    const AITranslator::Result parsed = AITranslator::parse(answer, count);
    // The result has one slot per requested entry, whether or not an answer line filled it.
    QCOMPARE(parsed.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        QCOMPARE(parsed[i].value_or(QString()), entries[i]);
}

// Only the chosen indices are sent, renumbered from 1 in the order given. Each text is flattened
// by turning runs of whitespace, newlines included, into single spaces and trimming the ends.
void tst_AITranslator::prompt()
{
    QCOMPARE(AITranslator::prompt({u"a"_qs, u"  two\nlines \t"_qs, u"c"_qs}, {1, 2}), u"[1] two lines\n[2] c"_qs);
}

// Each text is padded past 5000 characters, and the three recorded requests confirm that each text
// went out alone. The middle request fails with status 500, yet the call still returns all three
// slots, with only that entry empty, and the progress callback runs twice. The masked '$40' comes
// back in place of {1}, and the padding is trimmed from the prompt.
void tst_AITranslator::translateKeepsWhatArrived()
{
    MockModelServer server;
    const auto fixture = storeFor(server);
    server.replies = {{200, ollamaAnswer(u"[1] Zahle {1} bis Freitag"_qs)},
                      {500, QByteArray("{}")},
                      {200, ollamaAnswer(u"[1] Danke"_qs)}};
    const QStringList texts{u"Pay $40 by Friday"_qs + QString(5000, u' '), QString(5000, u'x'), u"Thanks"_qs + QString(5000, u' ')};
    int progress = 0;
    const AITranslator::Result result = TestSupport::run(AITranslator::translate(
        texts, TranslateLanguages::language(u"de"_qs), fixture->store(), [&](const AITranslator::Result &) { ++progress; }));
    QCOMPARE(result.size(), 3);
    QCOMPARE(result[0], std::optional<QString>(u"Zahle $40 bis Freitag"_qs));
    QCOMPARE(result[1], std::nullopt);
    QCOMPARE(result[2], std::optional<QString>(u"Danke"_qs));
    QCOMPARE(progress, 2);
    QCOMPARE(server.requests.size(), 3);
    const QJsonArray messages = server.requests[0].json().value(u"messages"_qs).toArray();
    QVERIFY(messages[0].toObject().value(u"content"_qs).toString().startsWith(u"You translate email text into German."_qs));
    QCOMPARE(messages[1].toObject().value(u"content"_qs).toString(), u"[1] Pay {1} by Friday"_qs);
}

// An empty input list throws an `AIError` of kind `empty` before any request is sent. When the
// only request fails, the HTTP status ends up in the error description.
void tst_AITranslator::translateFailures()
{
    MockModelServer server;
    const auto fixture = storeFor(server);
    const TranslateLanguage german = TranslateLanguages::language(u"de"_qs);
    bool empty = false;
    try {
        TestSupport::run(AITranslator::translate({}, german, fixture->store(), {}));
    } catch (const AIError &error) {
        empty = error.kind() == AIError::Kind::empty;
    }
    QVERIFY(empty);
    QVERIFY(server.requests.isEmpty());

    server.replies = {{404, QByteArray("{}")}};
    QString failure;
    try {
        TestSupport::run(AITranslator::translate({u"Hello"_qs}, german, fixture->store(), {}));
    } catch (const AIError &error) {
        failure = error.description();
    }
    QCOMPARE(failure, u"Ollama answered 404. Is the model llama3.2 pulled?"_qs);

    // This answer has no '[1]' marker, so nothing is parsed and the call reports that the model
    // did not answer.
    server.replies = {{200, ollamaAnswer(u"Hallo"_qs)}};
    try {
        TestSupport::run(AITranslator::translate({u"Hello"_qs}, german, fixture->store(), {}));
    } catch (const AIError &error) {
        failure = error.description();
    }
    QCOMPARE(failure, u"The AI didn't answer."_qs);
}

QTEST_GUILESS_MAIN(tst_AITranslator)
#include "tst_AITranslator.moc"
