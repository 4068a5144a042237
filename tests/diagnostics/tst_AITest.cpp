// The AI check run's frame (switches, sample choice, line format, summary) and the judgements and
// clean-up of its groups that need no model. The run itself is the CTest tests "selftest-ai-off" and
// "selftest-ai-mock".
#include "AITest.h"
#include "ConsoleCapture.h"
#include "ConsoleChecks.h"

#include "MailStore.h"
#include "RunTask.h"
#include "TestModes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Covers the AI check run's helpers that need no model: line and summary formats, switch parsing
// and applying, sample choice, translation judgement, and two groups run with the AI turned off.
class tst_AITest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void checkLine_data();
    void checkLine();
    void summaryAndStatus_data();
    void summaryAndStatus();
    void timedTitle();
    void switches_data();
    void switches();
    void baseSwitchSetsOnlyTheCustomAddress();
    void sampleChoice();
    void translationJudgement_data();
    void translationJudgement();
    void saleGroupCleansUpWhenTheModelIsOff();
    void localWritingRulesPassWithoutAModel();
};

namespace {

// The sample mailbox with the AI off, and its sample message.
struct OffStore {
    QTemporaryDir dir;
    std::unique_ptr<MailStore> store;
    MessageSummary sample;

    // The store is built from dir.path() in the initializer list, which works because dir is
    // declared before store and so is constructed first.
    OffStore() : store(std::make_unique<MailStore>(dir.path()))
    {
        store->installDemo();
        store->changeSettings([](AppSettings &settings) { settings.aiProvider = AIProvider::off; });
        sample = AITest::sample(*store).value();
    }
};

// The detail expected on checks that need a model while the provider is off.
const QString offSentence = u"AI is off. Turn it on in Settings → AI."_qs;

// The title lines of the printed entries: the first line of each.
QStringList titles(const QStringList &entries)
{
    QStringList heads;
    for (const QString &entry : entries)
        heads << entry.section(u'\n', 0, 0);
    return heads;
}

} // namespace

void tst_AITest::initTestCase()
{
    TestModes::setArguments({u"tst_AITest"_qs, u"--selftest-ai"_qs});
}

void tst_AITest::checkLine_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("line");
    // Format: two spaces, the mark, a space and the title, then each detail line on its own line
    // indented six spaces, blank lines included. An empty detail still leaves one indented line.
    QTest::newRow("a pass still shows its detail") << true << u"Sounds good"_qs << u"  ✓ T\n      Sounds good"_qs;
    QTest::newRow("every detail line indented") << false << u"a\nb\n\nc"_qs
                                                << u"  ✗ T\n      a\n      b\n      \n      c"_qs;
    QTest::newRow("empty detail leaves an indented empty line") << false << QString() << u"  ✗ T\n      "_qs;
}

void tst_AITest::checkLine()
{
    QFETCH(bool, ok);
    QFETCH(QString, detail);
    QFETCH(QString, line);
    ConsoleCapture output;
    // The failure counter carries across rows, so only the change made by this one check is
    // compared.
    const int before = AITest::failures();
    AITest::check(u"T"_qs, ok, detail);
    QCOMPARE(output.lines, QStringList{line});
    QCOMPARE(AITest::failures() - before, ok ? 0 : 1);
}

void tst_AITest::summaryAndStatus_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("status");
    QTest::newRow("all passed") << 0 << u"\nAll AI checks passed."_qs << 0;
    QTest::newRow("three failed") << 3 << u"\n3 AI check(s) failed."_qs << 3;
    // 250 failures print as 250 while the exit status stops at 100.
    QTest::newRow("status saturates, the count does not") << 250 << u"\n250 AI check(s) failed."_qs << 100;
}

void tst_AITest::summaryAndStatus()
{
    QFETCH(int, failures);
    QFETCH(QString, summary);
    QFETCH(int, status);
    QCOMPARE(AITest::summary(failures), summary);
    QCOMPARE(ConsoleChecks::exitStatus(failures), status);
}

void tst_AITest::timedTitle()
{
    using namespace std::chrono_literals;
    // 2340 ms prints as "2.3s" with one decimal, appended with ")" to a title that already ends in
    // "(".
    QCOMPARE(AITest::timed(u"Summary ("_qs, 2340ms), u"Summary (2.3s)"_qs);
    QCOMPARE(AITest::timed(u"Fix grammar ("_qs, 0ms), u"Fix grammar (0.0s)"_qs);
}

void tst_AITest::switches_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<bool>("translateOnly");
    // -1 stands for no provider and "(none)" for no base switch, so an absent base differs from an
    // empty one.
    const int none = -1;
    const QString noBase = u"(none)"_qs;
    QTest::newRow("only the run's own switch") << QStringList{u"--selftest-ai"_qs} << none << noBase << false << false;
    QTest::newRow("a provider by its raw value")
        << QStringList{u"--ai-provider=ollama"_qs} << int(AIProvider::ollama) << noBase << false << false;
    QTest::newRow("wrong case names no provider")
        << QStringList{u"--ai-provider=Ollama"_qs} << none << noBase << false << false;
    // Only the first "--ai-provider" switch is read; when it names nothing, a valid later one is
    // still ignored. The base switch behaves the same way.
    QTest::newRow("only the first provider switch counts")
        << QStringList{u"--ai-provider=ollama"_qs, u"--ai-provider=openAI"_qs} << int(AIProvider::ollama) << noBase
        << false << false;
    QTest::newRow("a bad first provider switch hides a good second one")
        << QStringList{u"--ai-provider=nope"_qs, u"--ai-provider=openAI"_qs} << none << noBase << false << false;
    QTest::newRow("an empty base is a base") << QStringList{u"--ai-base="_qs} << none << QString() << false << false;
    QTest::newRow("the base is taken unchanged")
        << QStringList{u"--ai-base=http://127.0.0.1:9/v1/"_qs, u"--ai-base=x"_qs} << none << u"http://127.0.0.1:9/v1/"_qs
        << false << false;
    QTest::newRow("quick and translation-only together")
        << QStringList{u"--ai-quick"_qs, u"--ai-translate-only"_qs} << none << noBase << true << true;
    // The flags must match whole; longer or shorter spellings are ignored.
    QTest::newRow("prefixes of the whole switches do not count")
        << QStringList{u"--ai-quicker"_qs, u"--ai-translate"_qs} << none << noBase << false << false;
}

void tst_AITest::switches()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, provider);
    QFETCH(QString, base);
    QFETCH(bool, quick);
    QFETCH(bool, translateOnly);
    const AITest::Switches given = AITest::switches(arguments);
    QCOMPARE(given.provider ? int(*given.provider) : -1, provider);
    QCOMPARE(given.base.value_or(u"(none)"_qs), base);
    QCOMPARE(given.quick, quick);
    QCOMPARE(given.translateOnly, translateOnly);
}

void tst_AITest::baseSwitchSetsOnlyTheCustomAddress()
{
    QTemporaryDir dir;
    MailStore store(dir.path());
    store.changeSettings([](AppSettings &settings) { settings.aiProvider = AIProvider::off; });
    // An empty base sets an empty custom address and leaves the provider off; after this apply the
    // model reads "test-model".
    AITest::apply(AITest::switches({u"--ai-base="_qs}), store);
    QCOMPARE(store.settings().aiProvider, AIProvider::off);
    QCOMPARE(store.settings().customBaseURL, QString());
    QCOMPARE(store.settings().customModel, u"test-model"_qs);

    // With the model already set to "mine", applying a base and the custom provider changes the
    // address and provider but keeps that model.
    store.changeSettings([](AppSettings &settings) { settings.customModel = u"mine"_qs; });
    AITest::apply(AITest::switches({u"--ai-base=http://127.0.0.1:9/v1"_qs, u"--ai-provider=custom"_qs}), store);
    QCOMPARE(store.settings().aiProvider, AIProvider::custom);
    QCOMPARE(store.settings().customBaseURL, u"http://127.0.0.1:9/v1"_qs);
    QCOMPARE(store.settings().customModel, u"mine"_qs);
    QCOMPARE(AITest::headerLine(store), u"AI: Custom AI  ·  guided generation: off"_qs);
}

// The preferred sample is the inbox message with the Q4 roadmap subject. Once it is removed,
// another inbox message without "Q4" serves, and an empty mailbox gives none.
void tst_AITest::sampleChoice()
{
    QTemporaryDir dir;
    MailStore store(dir.path());
    store.installDemo();
    const std::optional<MessageSummary> sample = AITest::sample(store);
    QVERIFY(sample);
    QCOMPARE(sample->subject, u"Q4 roadmap draft: comments by Friday"_qs);
    QCOMPARE(store.role(*sample), FolderRole::inbox);

    // Without a "Q4" subject in any inbox, some inbox message serves; never the sent "Re: Q4" copy.
    store.removeMessage(sample->id);
    const std::optional<MessageSummary> fallback = AITest::sample(store);
    QVERIFY(fallback);
    QCOMPARE(store.role(*fallback), FolderRole::inbox);
    QVERIFY(!fallback->subject.contains(u"Q4"));

    store.setMessages({});
    QVERIFY(!AITest::sample(store));
}

void tst_AITest::translationJudgement_data()
{
    using Result = QList<std::optional<QString>>;
    QTest::addColumn<Result>("result");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("detail");
    const Result good{u"Hola Noor,"_qs, u"Tu pedido #4821 ha sido enviado."_qs, u"El total fue $27.40."_qs,
                      u"Síguelo en shop.example/track."_qs, u"Gracias, el equipo de Vudadevad"_qs};
    // The detail of a full result is its lines joined by newlines.
    QTest::newRow("translated, facts kept") << good << true << good.first().value() + u"\nTu pedido #4821 ha sido enviado."
                                                                  u"\nEl total fue $27.40.\nSíguelo en shop.example/track."
                                                                  u"\nGracias, el equipo de Vudadevad"_qs;

    // Three lines copied unchanged from the source fail, as do a missing line, a decimal comma in
    // the amount and a split order number. Only the first row checks the detail.
    Result echoed = good;
    echoed[1] = u"Your order #4821 has shipped and will arrive on Friday, 12 December."_qs;
    echoed[2] = u"The total was $27.40, paid with your Visa card."_qs;
    echoed[3] = u"Track it at shop.example/track."_qs;
    QTest::newRow("three lines left as they were") << echoed << false << QString();

    Result missing = good;
    missing[4] = std::nullopt;
    QTest::newRow("a missing line") << missing << false << QString();

    Result comma = good;
    comma[2] = u"El total fue $27,40."_qs;
    QTest::newRow("a decimal comma in the amount") << comma << false << QString();

    Result spaced = good;
    spaced[1] = u"Tu pedido 48 21 ha sido enviado."_qs;
    QTest::newRow("the order number broken up") << spaced << false << QString();
}

void tst_AITest::translationJudgement()
{
    using Result = QList<std::optional<QString>>;
    QFETCH(Result, result);
    QFETCH(bool, passes);
    QFETCH(QString, detail);
    const QStringList source{u"Hi Noor,"_qs, u"Your order #4821 has shipped and will arrive on Friday, 12 December."_qs,
                             u"The total was $27.40, paid with your Visa card."_qs, u"Track it at shop.example/track."_qs,
                             u"Thanks, the Vudadevad team"_qs};
    QCOMPARE(AITest::translationKeepsFacts(result, source), passes);
    if (!detail.isEmpty())
        QCOMPARE(AITest::translationDetail(result), detail);
    // A missing line shows as an em dash in the detail.
    QVERIFY(AITest::translationDetail(Result{std::nullopt, u"x"_qs}) == u"—\nx");
}

void tst_AITest::saleGroupCleansUpWhenTheModelIsOff()
{
    OffStore fixture;
    MailStore &store = *fixture.store;
    const qsizetype before = store.messages().size();
    ConsoleCapture output;
    // With the model off, the sale group's temporary messages "ai-test-sale" and
    // "ai-test-sale-sent" must be gone afterwards, leaving the message count where it started.
    TestSupport::run(AITest::automatedSale(store, fixture.sample));

    // Advice about automated mail needs no model; the explicit request to write does, and ends the group.
    QCOMPARE(titles(output.lines), (QStringList{
                                  u"  ✓ Sale notification: Is any reply required for this order?"_qs,
                                  u"  ✓ Sale notification: Kya is mail ka reply dena zaroori hai?"_qs,
                                  u"  ✓ Sale notification: Write a reply to this email"_qs,
                                  u"  ✓ No suggestions on a sent reply to the sale notification"_qs,
                                  u"  ✗ Merrow sale reply routing"_qs,
                              }));
    QVERIFY(output.lines.last().endsWith(offSentence));
    QVERIFY(!store.messages().contains(u"ai-test-sale"_qs));
    QVERIFY(!store.messages().contains(u"ai-test-sale-sent"_qs));
    QCOMPARE(store.messages().size(), before);
}

void tst_AITest::localWritingRulesPassWithoutAModel()
{
    OffStore fixture;
    ConsoleCapture output;
    TestSupport::run(AITest::writing(*fixture.store, fixture.sample));

    // A failed greeting request also drops its sign-off check.
    QCOMPARE(titles(output.lines), (QStringList{
                                  u"  ✗ Reply from an instruction"_qs,
                                  u"  ✗ New email"_qs,
                                  u"  ✗ Greeting email"_qs,
                                  u"  ✗ Hinglish note"_qs,
                                  u"  ✓ Greeting notes are told apart"_qs,
                                  u"  ✓ A bare name at the end is taken off"_qs,
                                  u"  ✓ A closing and name are taken off"_qs,
                                  u"  ✗ Fix grammar"_qs,
                              }));
    // section(u'\n', 1) takes everything after the title line; every failure must carry exactly
    // the off sentence as its only detail line.
    for (const QString &entry : std::as_const(output.lines)) {
        if (entry.startsWith(u"  ✗"))
            QCOMPARE(entry.section(u'\n', 1), u"      "_qs + offSentence);
    }
}

QTEST_GUILESS_MAIN(tst_AITest)
#include "tst_AITest.moc"
