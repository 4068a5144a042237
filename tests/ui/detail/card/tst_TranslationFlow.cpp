/*
 * Tests TranslationFlow on a FakePage whose pieces are the source texts and whose visible() is
 * what the page shows. make() builds two test translators: an on-device one that prefixes
 * "target:" and an AI one that prefixes "ai-code:". The Device and AI enums choose how each
 * behaves. Counters and m_source record what the flow asked for. Results are read from the page,
 * the store's translation cache through entry(), and the toast. press() runs start(id, true) to
 * completion, while start(id, false) stands for a page drawn again.
 */
#include "AIError.h"
#include "CardFixture.h"
#include "Gate.h"
#include "RunTask.h"
#include "TranslateLanguages.h"
#include "TranslatedBody.h"
#include "TranslationFlow.h"

#include <QtTest>

#include <QCoro/QCoroSignal>

using Texts = QList<std::optional<QString>>;

// The translation of one message in the page, with a page, an on-device translator and an AI
// translator of the test's own: which translator runs, what the page and the cache hold after, what
// the user is told, and that showing a translation again never translates again.
class tst_TranslationFlow : public QObject {
    Q_OBJECT

    enum class Device { answers, fails, scrambles, waits };
    // How the AI translator behaves: it answers, it throws, or it throws after reporting a first
    // piece through progress.
    enum class AI { answers, fails, failsAfterChunk };

    std::unique_ptr<CardStore> m_card;
    std::unique_ptr<FakePage> m_page;
    std::unique_ptr<TranslationFlow> m_flow;
    QString m_id;
    Device m_device = Device::answers;
    AI m_ai = AI::answers;
    int m_deviceCalls = 0;
    int m_aiCalls = 0;
    // Starts as "unset" so a source passed as nullopt can be told apart from no call at all.
    std::optional<QString> m_source = u"unset"_qs;
    // Holds a waiting on-device translation until the test opens it.
    Gate m_gate;

    // Rebuilds the store, the page, the translators and the flow. init calls it so each test
    // starts from the same two pieces.
    void make()
    {
        m_card = std::make_unique<CardStore>();
        m_page = std::make_unique<FakePage>();
        m_page->pieces = {u"Hallo"_qs, u"Bis bald"_qs};
        m_id = m_card->message(u"Dinner"_qs).id;
        m_deviceCalls = m_aiCalls = 0;
        auto device = [this](QList<DeviceTranslator::Request> requests, std::optional<QString> source,
                             QString target) -> QCoro::Task<QList<DeviceTranslator::Response>> {
            ++m_deviceCalls;
            // Records the source language the flow passed, which can be nullopt when no language
            // was detected.
            m_source = source;
            if (m_device == Device::waits)
                co_await qCoro(&m_gate, &Gate::opened);
            if (m_device == Device::fails)
                throw DeviceTranslator::Failure("no language data");
            QList<DeviceTranslator::Response> responses;
            // Answers come back in reverse order: the flow must place them by identifier.
            for (qsizetype i = requests.size() - 1; i >= 0; --i)
                responses.append({requests.at(i).clientIdentifier, target + u":"_qs + requests.at(i).sourceText});
            // Keeps only the answer with identifier "1" usable: the others have no identifier, an
            // unknown one or one out of range. The test expects "1" to be matched to the second
            // piece, so only "Bis bald" gets translated.
            if (m_device == Device::scrambles) {
                responses = {{std::nullopt, u"lost"_qs}, {u"x"_qs, u"lost"_qs}, {u"7"_qs, u"lost"_qs},
                             {u"1"_qs, target + u":"_qs + requests.at(1).sourceText}};
            }
            co_return responses;
        };
        auto ai = [this](QStringList texts, TranslateLanguage language, MailStore &,
                         std::function<void(const AITranslator::Result &)> progress) -> QCoro::Task<AITranslator::Result> {
            ++m_aiCalls;
            // One slot per text, filled as each piece is translated.
            AITranslator::Result result(texts.size());
            result[0] = u"ai-"_qs + language.code + u":"_qs + texts.at(0);
            // The first piece is reported before any failure. With fails or failsAfterChunk the
            // flow has therefore seen a partial result, which it must throw away.
            progress(result);
            if (m_ai == AI::failsAfterChunk || m_ai == AI::fails)
                throw AIError::http(u"The model answered with an error."_qs);
            for (qsizetype i = 1; i < texts.size(); ++i)
                result[i] = u"ai-"_qs + language.code + u":"_qs + texts.at(i);
            co_return result;
        };
        m_flow = std::make_unique<TranslationFlow>(m_card->store(), *m_page, device, ai);
    }
    // The custom provider is the default, so the AI fallback is available unless a row turns it
    // off.
    void setTarget(const QString &code, AIProvider provider = AIProvider::custom)
    {
        m_card->store().changeSettings([&](AppSettings &settings) {
            settings.translateTo = code;
            settings.aiProvider = provider;
        });
    }
    void setDetected(const std::optional<QString> &language)
    {
        // The body is copied, given the language and stored back. The flow reads the detected
        // source language from it.
        MessageBody body = m_card->store().bodies().value(m_id);
        body.language = language;
        m_card->store().setBody(m_id, body);
    }
    void press() { TestSupport::run(m_flow->start(m_id, true)); }
    std::optional<TranslatedBody> entry() const
    {
        const QHash<QString, TranslatedBody> &translations = m_card->store().assistantResults().translations();
        const auto found = translations.constFind(m_id);
        return found == translations.cend() ? std::nullopt : std::optional<TranslatedBody>(*found);
    }
    // Returns an empty string when there is no toast, so rows without a toast can expect
    // QString().
    QString toast() const { return m_card->store().toast() ? m_card->store().toast()->message : QString(); }

private slots:
    void init()
    {
        m_device = Device::answers;
        m_ai = AI::answers;
        make();
    }

    // The first press of Translate: which translator serves, what the page and cache end with, what
    // the user reads.
    void firstTranslation_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("provider");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("ai");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<int>("deviceCalls");
        QTest::addColumn<int>("aiCalls");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("toast");
        const QStringList two{u"Hallo"_qs, u"Bis bald"_qs};
        const int custom = int(AIProvider::custom);
        const int off = int(AIProvider::off);
        // German detected, French wanted. The device serves it, the AI is never asked, the result
        // is cached and no toast appears.
        QTest::newRow("on this computer") << u"fr"_qs << custom << int(Device::answers) << int(AI::answers) << two
                                          << QStringList{u"fr:Hallo"_qs, u"fr:Bis bald"_qs} << 1 << 0 << true << QString();
        // When the device fails, the AI takes over without a word to the user.
        QTest::newRow("on this computer fails: AI serves, no toast")
            << u"fr"_qs << custom << int(Device::fails) << int(AI::answers) << two
            << QStringList{u"ai-fr:Hallo"_qs, u"ai-fr:Bis bald"_qs} << 1 << 1 << true << QString();
        // Device failure with AI off: the page keeps the source text, nothing is cached, and the
        // toast names French along with the device's error in parentheses.
        QTest::newRow("on this computer fails, AI off")
            << u"fr"_qs << off << int(Device::fails) << int(AI::answers) << two << two << 1 << 0 << false
            << u"This Mac can't translate this mail into French (no language data). Choose an AI in Settings → AI."_qs;
        // Hinglish goes straight to the AI; the device translator is never called.
        QTest::newRow("only AI offers it") << u"hinglish"_qs << custom << int(Device::answers) << int(AI::answers) << two
                                           << QStringList{u"ai-hinglish:Hallo"_qs, u"ai-hinglish:Bis bald"_qs} << 0 << 1
                                           << true << QString();
        QTest::newRow("only AI offers it, AI off")
            << u"hinglish"_qs << off << int(Device::answers) << int(AI::answers) << two << two << 0 << 0 << false
            << u"Hinglish is translated by AI. Choose an AI in Settings → AI."_qs;
        // The piece reported before the failure does not stay on the page, and nothing is cached.
        QTest::newRow("AI fails after a chunk: nothing stays translated")
            << u"hinglish"_qs << custom << int(Device::answers) << int(AI::failsAfterChunk) << two << two << 0 << 1
            << false << u"Couldn't translate into Hinglish: The model answered with an error."_qs;
        QTest::newRow("answers without a usable identifier stay untranslated")
            << u"fr"_qs << custom << int(Device::scrambles) << int(AI::answers) << two
            << QStringList{u"Hallo"_qs, u"fr:Bis bald"_qs} << 1 << 0 << true << QString();
        // With no pieces to translate, no translator is asked, nothing is cached and no toast
        // appears.
        QTest::newRow("no text pieces") << u"fr"_qs << custom << int(Device::answers) << int(AI::answers) << QStringList()
                                        << QStringList() << 0 << 0 << false << QString();
        // The target equals the detected German, so nothing runs and the toast says so.
        QTest::newRow("already in the target") << u"de"_qs << custom << int(Device::answers) << int(AI::answers) << two
                                               << two << 0 << 0 << false << u"This mail is already in German"_qs;
    }
    void firstTranslation()
    {
        QFETCH(QString, target);
        QFETCH(int, provider);
        QFETCH(int, device);
        QFETCH(int, ai);
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, visible);
        QFETCH(int, deviceCalls);
        QFETCH(int, aiCalls);
        QFETCH(bool, cached);
        QFETCH(QString, toast);
        m_device = Device(device);
        m_ai = AI(ai);
        m_page->pieces = pieces;
        setTarget(target, AIProvider(provider));
        setDetected(u"de"_qs);
        press();
        QCOMPARE(m_page->visible(), visible);
        QCOMPARE(m_deviceCalls, deviceCalls);
        QCOMPARE(m_aiCalls, aiCalls);
        QCOMPARE(entry().has_value(), cached);
        // A cached entry holds the target code, one text per piece and showOriginal false. The
        // page label is the language's display name.
        if (cached) {
            QCOMPARE(entry()->language, target);
            QCOMPARE(entry()->texts.size(), pieces.size());
            QVERIFY(!entry()->showOriginal);
            QCOMPARE(m_page->label, TranslateLanguages::language(target).name);
        }
        QCOMPARE(this->toast(), toast);
        // Whatever the outcome, the page is no longer busy and no message is marked as being
        // translated.
        QVERIFY(!m_page->busy);
        QCOMPARE(m_flow->translatingID(), std::nullopt);
    }

    void unknownMessageChangesNothing()
    {
        // An id the store does not know leads to no translator call, no cache entry and no busy
        // state.
        TestSupport::run(m_flow->start(u"no-such-id"_qs, true));
        QCOMPARE(m_deviceCalls + m_aiCalls, 0);
        QVERIFY(m_card->store().assistantResults().translations().isEmpty());
        QVERIFY(!m_page->busy);
    }

    // Without a detected language the system is asked with none and nothing is "already" translated.
    void undetectedLanguage()
    {
        setTarget(u"de"_qs);
        setDetected(std::nullopt);
        press();
        QCOMPARE(m_deviceCalls, 1);
        // The device was asked with nullopt as source. German is the target, yet nothing counted
        // as "already" in German.
        QCOMPARE(m_source, std::nullopt);
        QCOMPARE(m_page->visible(), (QStringList{u"de:Hallo"_qs, u"de:Bis bald"_qs}));
    }

    // Switching between translation and untranslated text, and drawing the page again, reuse the
    // cached pieces and never ask a translator again.
    void showingAgainNeverTranslatesAgain()
    {
        setTarget(u"fr"_qs);
        setDetected(u"de"_qs);
        const QStringList french{u"fr:Hallo"_qs, u"fr:Bis bald"_qs};
        press();
        QCOMPARE(m_page->visible(), french);
        // The second press shows the source text, with showOriginal set on the entry.
        press();
        QCOMPARE(m_page->visible(), m_page->pieces);
        QVERIFY(entry()->showOriginal);
        // The third press brings the translation back from the cache.
        press();
        QCOMPARE(m_page->visible(), french);
        // The same language chosen while the untranslated text shows: the translation again.
        press();
        // French is picked again while the source text shows. The cached translation returns.
        TestSupport::run(m_flow->pickLanguage(m_id, u"fr"_qs));
        QCOMPARE(m_page->visible(), french);
        // The press after a redraw shows the cached translation. The device has still been called
        // only once.
        m_page->redraw();
        press();
        QCOMPARE(m_page->visible(), french);
        QCOMPARE(m_deviceCalls, 1);
        // One piece more after a redraw: the cached pieces no longer fit.
        m_page->redraw();
        // Three pieces against two cached texts: the cache no longer fits, so the device is asked
        // a second time.
        m_page->pieces.append(u"Gruß"_qs);
        press();
        QCOMPARE(m_deviceCalls, 2);
        QCOMPARE(m_page->visible(), (QStringList{u"fr:Hallo"_qs, u"fr:Bis bald"_qs, u"fr:Gruß"_qs}));
    }

    // A press on the busy button, or a page drawn again, while the translation runs: the translator is
    // asked once, and once it has answered the button switches as usual.
    void oneTranslationAtATime()
    {
        setTarget(u"fr"_qs);
        setDetected(u"de"_qs);
        m_device = Device::waits;
        // Three starts: a draw, a press, then another draw. Only the first reaches the translator,
        // which waits on the gate.
        QCoro::Task<void> running = m_flow->start(m_id, false);
        QCoro::Task<void> pressed = m_flow->start(m_id, true);
        QCoro::Task<void> redrawn = m_flow->start(m_id, false);
        // Read before the gate opens: the count of calls so far and the page's busy flag.
        const int asked = m_deviceCalls;
        const bool busy = m_page->busy;
        m_gate.open();
        // Each of the three tasks is run to its end after the gate opens.
        TestSupport::run(std::move(running));
        TestSupport::run(std::move(pressed));
        TestSupport::run(std::move(redrawn));
        QCOMPARE(asked, 1);
        QVERIFY(busy);
        const QStringList french{u"fr:Hallo"_qs, u"fr:Bis bald"_qs};
        QCOMPARE(m_page->visible(), french);
        QVERIFY(!m_page->busy);
        // Now that the translation has finished, a press switches to the source text without
        // another call.
        press();
        QCOMPARE(m_page->visible(), m_page->pieces);
        QCOMPARE(m_deviceCalls, 1);
    }

    // Another language: the old entry goes and the page returns to the untranslated text first.
    void anotherLanguage_data()
    {
        // Picking another language after the French translation stores the new code in settings.
        // Spanish is translated anew, while German is the detected language and only gets the
        // "already in German" toast.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("toast");
        QTest::newRow("translated anew") << u"es"_qs << QStringList{u"es:Hallo"_qs, u"es:Bis bald"_qs} << QString();
        QTest::newRow("already in it") << u"de"_qs << QStringList{u"Hallo"_qs, u"Bis bald"_qs}
                                       << u"This mail is already in German"_qs;
    }
    void anotherLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, visible);
        QFETCH(QString, toast);
        setTarget(u"fr"_qs);
        setDetected(u"de"_qs);
        press();
        TestSupport::run(m_flow->pickLanguage(m_id, code));
        QCOMPARE(m_card->store().settings().translateTo, code);
        QCOMPARE(m_page->visible(), visible);
        QCOMPARE(this->toast(), toast);
        // A cache entry exists only in the case without a toast.
        QCOMPARE(entry().has_value(), toast.isEmpty());
    }
};

QTEST_MAIN(tst_TranslationFlow)
#include "tst_TranslationFlow.moc"
