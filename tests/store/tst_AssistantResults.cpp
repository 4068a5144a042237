/*
 * Drives an AssistantResults object through scripted setter calls and checks the list of Field
 * values its change callback receives. Each data row pairs the field under test with a list of
 * Steps, which are closures that each call one setter with a fixed map, and with the number of
 * notices expected. The test function runs the steps in order on a fresh object and compares what
 * was recorded with that many copies of the row's field.
 */
#include "AssistantResults.h"

#include <QtTest>

#include <functional>

using Field = AssistantResults::Field;
using Step = std::function<void(AssistantResults &)>;
using Steps = QList<Step>;

// Registers the list of closures with the meta-type system so QTest can store it in a data column.
Q_DECLARE_METATYPE(Steps)

// The assistant's results without a store: each map is told once per real change, never for a map equal to
// the one held, and the other map is not told with it.
class tst_AssistantResults : public QObject {
    Q_OBJECT

private slots:
    void changesAreToldOnce_data();
    void changesAreToldOnce();
};

namespace {

// Captures the map by value, so the returned step stays usable after the data function's locals
// are gone and can run more than once.
Step translations(QHash<QString, TranslatedBody> value)
{
    return [value](AssistantResults &results) { results.setTranslations(value); };
}

Step summaries(QHash<QString, QString> value)
{
    return [value](AssistantResults &results) { results.setSummaries(value); };
}

// The text and language are fixed, so entries built here differ only in showOriginal.
TranslatedBody german(bool showOriginal)
{
    return TranslatedBody{QString(), u"de"_qs, showOriginal, {u"Hallo"_qs, std::nullopt}};
}

} // namespace

void tst_AssistantResults::changesAreToldOnce_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("told");
    const Step noTranslations = translations({});
    const Step translated = translations({{u"m1"_qs, german(false)}});
    // Only the switch back to the original differs: the entry as a whole is compared.
    const Step showingOriginal = translations({{u"m1"_qs, german(true)}});
    const Step noSummaries = summaries({});
    const Step summed = summaries({{u"thread-1"_qs, u"Lunch moves to Friday."_qs}});
    const Step summedAgain = summaries({{u"thread-1"_qs, u"Lunch moves to Thursday."_qs}});
    // An empty map set on a fresh object equals the one it holds, so the expected count is zero.
    QTest::newRow("translations: none again") << Field::translations << Steps{noTranslations} << 0;
    QTest::newRow("translations: one added") << Field::translations << Steps{translated} << 1;
    // The second identical set must be skipped, giving one notice rather than two.
    QTest::newRow("translations: the same twice") << Field::translations << Steps{translated, translated} << 1;
    QTest::newRow("translations: added and taken") << Field::translations << Steps{translated, noTranslations} << 2;
    QTest::newRow("translations: one field of an entry")
        << Field::translations << Steps{translated, showingOriginal} << 2;
    QTest::newRow("summaries: none again") << Field::summaries << Steps{noSummaries} << 0;
    QTest::newRow("summaries: one added") << Field::summaries << Steps{summed} << 1;
    QTest::newRow("summaries: the same twice") << Field::summaries << Steps{summed, summed} << 1;
    QTest::newRow("summaries: added and taken") << Field::summaries << Steps{summed, noSummaries} << 2;
    QTest::newRow("summaries: the text of an entry") << Field::summaries << Steps{summed, summedAgain} << 2;
}

void tst_AssistantResults::changesAreToldOnce()
{
    QFETCH(Field, field);
    QFETCH(Steps, steps);
    QFETCH(int, told);
    QList<Field> fields;
    // The callback only records which field changed, so the final comparison sees both how often
    // it was told and which field each time.
    AssistantResults results({[&fields](Field changed) { fields.append(changed); }});
    for (const Step &step : steps)
        step(results);
    // QList<Field>(told, field) is told copies of field, e.g. {translations, translations} for
    // told = 2; a single notice for the other field makes the lists differ.
    QCOMPARE(fields, QList<Field>(told, field));
}

QTEST_GUILESS_MAIN(tst_AssistantResults)

#include "tst_AssistantResults.moc"
