/*
 * Tests ReaderController's script builders and how it behaves with no page. Each builder's output
 * is compared with exact JavaScript, including the escaping of quotes, backslashes and line
 * breaks. tokens maps page tokens such as m0 to message ids, and token() finds the token for an id
 * in the current map. darkLook holds the ids whose dark look is toggled on.
 */
#include "ReaderController.h"

#include <QTest>

using Texts = QList<std::optional<QString>>;

class tst_ReaderController : public QObject
{
    Q_OBJECT

private slots:
    void scripts_data();
    void scripts();
    void withoutPageOrToken();
    void tokensFollowThePage();
    void darkLookToggles();
};

void tst_ReaderController::scripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("has") << ReaderController::hasScript(u"m0"_qs) << u"FC.has('m0')"_qs;
    QTest::newRow("collect") << ReaderController::collectScript(u"m3"_qs) << u"FC.collect('m3')"_qs;
    // An absent entry becomes JSON null, so the third text stays in third place.
    QTest::newRow("apply, absent entry is null")
        << ReaderController::applyScript(u"m1"_qs, Texts{u"Hallo"_qs, std::nullopt, u"Welt"_qs})
        << u"FC.apply('m1', [\"Hallo\",null,\"Welt\"])"_qs;
    // The texts are JSON-encoded: double quotes and the newline are escaped, and single quotes
    // stay as they are.
    QTest::newRow("apply, quotes and line breaks")
        << ReaderController::applyScript(u"m1"_qs, Texts{u"say \"hi\"\n'there'"_qs})
        << u"FC.apply('m1', [\"say \\\"hi\\\"\\n'there'\"])"_qs;
    QTest::newRow("apply, nothing") << ReaderController::applyScript(u"m1"_qs, Texts{}) << u"FC.apply('m1', [])"_qs;
    QTest::newRow("busy") << ReaderController::translatingScript(u"m0"_qs, true) << u"FC.translating('m0', true)"_qs;
    QTest::newRow("not busy") << ReaderController::translatingScript(u"m0"_qs, false)
                              << u"FC.translating('m0', false)"_qs;
    // true means back to the original, which drops the language and calls restore.
    QTest::newRow("back to the original") << ReaderController::translatedScript(u"m2"_qs, true, u"French"_qs)
                                          << u"FC.restore('m2')"_qs;
    QTest::newRow("translated") << ReaderController::translatedScript(u"m2"_qs, false, u"French"_qs)
                                << u"FC.translated('m2', 'French')"_qs;
    // Single-quoted arguments escape an apostrophe with a backslash.
    QTest::newRow("language with an apostrophe")
        << ReaderController::translatedScript(u"m2"_qs, false, u"Gàidhlig d'Alba"_qs)
        << u"FC.translated('m2', 'Gàidhlig d\\'Alba')"_qs;
    // A backslash or line break would otherwise end the string or the statement early.
    QTest::newRow("language with a backslash and a line break")
        << ReaderController::translatedScript(u"m2"_qs, false, u"a\\');x('\nb"_qs)
        << u"FC.translated('m2', 'a\\\\\\');x(\\'\\u000ab')"_qs;
    // setLang takes double-quoted JSON strings, unlike the single-quoted token arguments.
    QTest::newRow("language pill") << ReaderController::languageScript(u"German"_qs, u"🇩🇪"_qs)
                                   << u"FC.setLang(\"German\",\"🇩🇪\")"_qs;
    QTest::newRow("language pill with a double quote")
        << ReaderController::languageScript(u"The \"best\" one"_qs, u"x"_qs)
        << u"FC.setLang(\"The \\\"best\\\" one\",\"x\")"_qs;
}

void tst_ReaderController::scripts()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QCOMPARE(script, expected);
}

// With no page, each of the three calls that take a callback must still call it exactly once,
// answering false, an empty list or nothing. The other calls must return without error.
void tst_ReaderController::withoutPageOrToken()
{
    ReaderController controller;
    controller.tokens.insert(u"m0"_qs, u"id-a"_qs);
    int answers = 0;
    // No page yet: every asking call answers at once, with nothing.
    controller.hasTranslation(u"id-a"_qs, [&](bool has) {
        QVERIFY(!has);
        ++answers;
    });
    controller.collectTexts(u"id-a"_qs, [&](const QStringList &texts) {
        QVERIFY(texts.isEmpty());
        ++answers;
    });
    controller.applyTranslation(u"id-a"_qs, Texts{u"x"_qs}, [&] { ++answers; });
    controller.setTranslating(u"id-a"_qs, true);
    controller.setTranslated(u"id-a"_qs, false, u"French"_qs);
    controller.showLanguage(u"French"_qs, u"🇫🇷"_qs);
    // Three callbacks, each called once.
    QCOMPARE(answers, 3);
}

// token searches the map's values for the id and returns its key; assigning a new map forgets the
// old ids.
void tst_ReaderController::tokensFollowThePage()
{
    ReaderController controller;
    controller.tokens = {{u"m0"_qs, u"id-a"_qs}, {u"m1"_qs, u"id-b"_qs}};
    QCOMPARE(controller.token(u"id-b"_qs), u"m1"_qs);
    QCOMPARE(controller.token(u"id-c"_qs), std::nullopt);
    controller.tokens = {{u"m0"_qs, u"id-c"_qs}};
    QCOMPARE(controller.token(u"id-a"_qs), std::nullopt);
    QCOMPARE(controller.token(u"id-c"_qs), u"m0"_qs);
}

// Toggling the same id twice removes it, so only id-b stays.
void tst_ReaderController::darkLookToggles()
{
    ReaderController controller;
    controller.toggleDarkLook(u"id-a"_qs);
    controller.toggleDarkLook(u"id-b"_qs);
    controller.toggleDarkLook(u"id-a"_qs);
    QCOMPARE(controller.darkLook, QSet<QString>{u"id-b"_qs});
}

QTEST_GUILESS_MAIN(tst_ReaderController)
#include "tst_ReaderController.moc"
