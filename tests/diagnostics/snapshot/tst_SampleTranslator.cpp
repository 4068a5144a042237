// The snapshot mode's stand-in translator against the sample mailbox it translates: every line of
// the Spanish sample mail that has words comes back in English, answers keep their identifiers, and
// anything it does not know stays untranslated.
#include "MailStore.h"
#include "RunTask.h"
#include "SampleTranslator.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_SampleTranslator : public QObject {
    Q_OBJECT

private slots:
    void coversTheSampleMail();
    void answersByIdentifier();
};

void tst_SampleTranslator::coversTheSampleMail()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    MailStore store(root.path());
    const MessageSummary *spanish = nullptr;
    for (const MessageSummary &message : store.messages()) {
        if (message.subject == u"Cena del sábado")
            spanish = &message;
    }
    QVERIFY(spanish);
    QVERIFY(SampleTranslator::english(spanish->subject));
    const QString text = store.bodies().value(spanish->id).text.value_or(QString());
    QVERIFY(!text.isEmpty());
    const QString signature = spanish->from.name.split(u' ').first();
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // The sender's name is a name in every language.
        if (line == signature)
            QVERIFY(!SampleTranslator::english(line));
        else
            QVERIFY2(SampleTranslator::english(line), qPrintable(line));
    }
}

void tst_SampleTranslator::answersByIdentifier()
{
    QCOMPARE(SampleTranslator::english(u"\n  Un abrazo, "_qs), std::optional(u"\n  Hugs, "_qs));
    QCOMPARE(SampleTranslator::english(u"Un abrazo,\nLucía"_qs), std::optional(u"Hugs,\nLucía"_qs));
    QCOMPARE(SampleTranslator::english(u"Lucía\n"_qs), std::nullopt);
    QCOMPARE(SampleTranslator::english(u"  "_qs), std::nullopt);
    const QList<DeviceTranslator::Request> requests{
        {u"Lucía"_qs, u"0"_qs}, {u"Un abrazo,"_qs, u"1"_qs}, {u"Cena del sábado"_qs, u"2"_qs}};
    const QList<DeviceTranslator::Response> english
        = TestSupport::run(SampleTranslator::translations(requests, std::nullopt, u"en"_qs));
    QCOMPARE(english.size(), 2);
    QCOMPARE(english.at(0).clientIdentifier, std::optional(u"1"_qs));
    QCOMPARE(english.at(0).targetText, u"Hugs,"_qs);
    QCOMPARE(english.at(1).clientIdentifier, std::optional(u"2"_qs));
    QCOMPARE(english.at(1).targetText, u"Saturday dinner"_qs);
    // It knows English only: another target gets no answer, so the page keeps its text.
    QVERIFY(TestSupport::run(SampleTranslator::translations(requests, u"es"_qs, u"de"_qs)).isEmpty());
}

QTEST_GUILESS_MAIN(tst_SampleTranslator)
#include "tst_SampleTranslator.moc"
