/*
 * Exercises AIKeyring against an in-memory keychain backend. It covers the keychain account each
 * provider's key is stored under, trimming of keys, removal through a blank key, and how a failed
 * write is reported without the key appearing in the refusal or the log. It also checks that
 * reload skips the keychain under a self-test argument, and that AIModelSettings keeps one model
 * name per provider. init installs fresh arguments and a fresh backend before each test, and
 * cleanup clears every provider's key through the shared keyring so its saved set starts empty
 * next time. TestSupport::run drives each keyring task to its result.
 */
#include "AIKeyring.h"
#include "AIModelSettings.h"
#include "Keychain.h"
#include "KeychainStatus.h"
#include "MemoryKeychainBackend.h"
#include "RunTask.h"
#include "TestModes.h"

#include <QSignalSpy>
#include <QtTest>

// The AI keys in the keychain, whether a write reached it, and the model name of each provider.
class tst_AIKeyring : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keysAreTrimmedPerProvider_data();
    void keysAreTrimmedPerProvider();
    void failedWriteIsReportedAndKeyNeverLogged();
    void testModeReloadSkipsTheKeychain();
    void modelsPerProvider();

private:
    // Shared with Keychain, so tests can read items and the reads counter, and set failWrites,
    // directly on it.
    std::shared_ptr<MemoryKeychainBackend> m_backend;
};

namespace {

const QString fixtureKey = u"sk-fixture-Lq04Tz"_qs;

// A function-local static, so the buffer outlives each test. capture appends every message
// whatever its type.
QStringList &capturedLog()
{
    static QStringList lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog().append(message);
}

} // namespace

// Resets the arguments first so a test mode set by an earlier test (testModeReloadSkipsTheKeychain
// sets one) does not carry over, then resets Keychain before handing it a new backend.
void tst_AIKeyring::init()
{
    TestModes::setArguments({u"tst"_qs});
    Keychain::resetForTesting();
    m_backend = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(m_backend);
}

// AIKeyring::shared outlives every test, so an empty key is set for every provider, including
// those that take none, to clear its stored entries and saved set.
void tst_AIKeyring::cleanup()
{
    for (const AIProvider provider : allCases<AIProvider>())
        TestSupport::run(AIKeyring::shared().setKey(QString(), provider));
}

// Each row gives a provider and the keychain account its key should be stored under. An empty
// account means the provider takes no key: setKey still reports success but stores nothing. Grok
// is stored under ai:xai.
void tst_AIKeyring::keysAreTrimmedPerProvider_data()
{
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("account");
    QTest::newRow("OpenAI") << int(AIProvider::openAI) << u"ai:openai"_qs;
    QTest::newRow("Claude") << int(AIProvider::anthropic) << u"ai:anthropic"_qs;
    QTest::newRow("Gemini") << int(AIProvider::gemini) << u"ai:gemini"_qs;
    QTest::newRow("Grok lives under xai") << int(AIProvider::grok) << u"ai:xai"_qs;
    QTest::newRow("Custom") << int(AIProvider::custom) << u"ai:custom"_qs;
    QTest::newRow("Ollama takes none") << int(AIProvider::ollama) << QString();
    QTest::newRow("Claude Code takes none") << int(AIProvider::claudeCode) << QString();
}

void tst_AIKeyring::keysAreTrimmedPerProvider()
{
    QFETCH(int, provider);
    QFETCH(QString, account);
    const AIProvider chosen = AIProvider(provider);
    AIKeyring &keyring = AIKeyring::shared();
    QSignalSpy changed(&keyring, &AIKeyring::savedChanged);
    // The key is wrapped in spaces and a newline, and nullopt means setKey reported no error.
    QCOMPARE(TestSupport::run(keyring.setKey(u"  "_qs + fixtureKey + u"\n"_qs, chosen)), std::nullopt);
    QCOMPARE(TestSupport::run(keyring.key(chosen)).has_value(), !account.isEmpty());
    if (account.isEmpty()) {
        QVERIFY(m_backend->items.isEmpty());
        QVERIFY(!keyring.saved().contains(chosen));
        return;
    }
    QCOMPARE(*TestSupport::run(keyring.key(chosen)), fixtureKey);
    QCOMPARE(m_backend->items.value({Keychain::appService(), account}).data, fixtureKey.toUtf8());
    QVERIFY(keyring.saved().contains(chosen));
    // savedChanged fires exactly once for the single key that was stored.
    QCOMPARE(changed.size(), 1);

    // A key made only of whitespace counts as removal: the keychain entry is deleted, the provider
    // leaves saved, and key() returns nothing.
    QCOMPARE(TestSupport::run(keyring.setKey(u" \t"_qs, chosen)), std::nullopt);
    QVERIFY(!m_backend->items.contains({Keychain::appService(), account}));
    QVERIFY(!keyring.saved().contains(chosen));
    QVERIFY(!TestSupport::run(keyring.key(chosen)));
}

// With failWrites set, the backend refuses the write. The message handler is installed only around
// the call and restored before any check, so QVERIFY output is not captured. The refusal must
// equal the keychain's own WriteError description, saved must not gain the provider, and at least
// one log line must appear.
void tst_AIKeyring::failedWriteIsReportedAndKeyNeverLogged()
{
    capturedLog().clear();
    m_backend->failWrites = KeychainStatus::interactionNotAllowed;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    const std::optional<QString> refusal = TestSupport::run(AIKeyring::shared().setKey(fixtureKey, AIProvider::openAI));
    qInstallMessageHandler(previous);
    m_backend->failWrites = KeychainStatus::success;
    QCOMPARE(refusal, Keychain::WriteError(KeychainStatus::interactionNotAllowed).errorDescription());
    // A five-character slice from inside the key is the probe, so a match in the refusal or in a
    // log line would mean the key's own characters leaked.
    QVERIFY(!refusal->contains(fixtureKey.mid(3, 5)));
    QVERIFY(!AIKeyring::shared().saved().contains(AIProvider::openAI));
    QVERIFY(!capturedLog().isEmpty());
    for (const QString &line : std::as_const(capturedLog()))
        QVERIFY2(!line.contains(fixtureKey.mid(3, 5)), qPrintable(line));
}

// Under normal arguments, reload reads the keychain and saved holds Gemini. After --selftest-ai is
// added, reload leaves saved empty and the backend's read counter stays the same, which proves no
// read took place.
void tst_AIKeyring::testModeReloadSkipsTheKeychain()
{
    AIKeyring &keyring = AIKeyring::shared();
    QCOMPARE(TestSupport::run(keyring.setKey(fixtureKey, AIProvider::gemini)), std::nullopt);
    TestSupport::run(keyring.reload());
    QCOMPARE(keyring.saved(), QSet<AIProvider>{AIProvider::gemini});

    TestModes::setArguments({u"tst"_qs, u"--selftest-ai"_qs});
    const int readsBefore = m_backend->reads;
    TestSupport::run(keyring.reload());
    QVERIFY(keyring.saved().isEmpty());
    QCOMPARE(m_backend->reads, readsBefore);
    // key and setKey still reach the keychain in a test mode.
    QCOMPARE(TestSupport::run(keyring.key(AIProvider::gemini)).value_or(QString()), fixtureKey);
}

// Names are trimmed on both write and read. claudeCode is kept in the cliModels map under the key
// "claudeCode" and removed when set to empty, and Ollama goes into ollamaModel. For apple and off,
// setModel has no visible effect and model returns empty, and codex returns empty while no name is
// set.
void tst_AIKeyring::modelsPerProvider()
{
    AppSettings settings;
    AIModelSettings::setModel(settings, u" sonnet "_qs, AIProvider::claudeCode);
    QCOMPARE(AIModelSettings::model(settings, AIProvider::claudeCode), u"sonnet"_qs);
    QCOMPARE(AIModelSettings::model(settings, AIProvider::codex), QString());
    AIModelSettings::setModel(settings, QString(), AIProvider::claudeCode);
    QVERIFY(!settings.cliModels.contains(u"claudeCode"_qs));
    AIModelSettings::setModel(settings, u" qwen3 \n"_qs, AIProvider::ollama);
    QCOMPARE(settings.ollamaModel, u"qwen3"_qs);
    settings.grokModel = u" grok-4 "_qs;
    QCOMPARE(AIModelSettings::model(settings, AIProvider::grok), u"grok-4"_qs);
    AIModelSettings::setModel(settings, u"x"_qs, AIProvider::apple);
    QCOMPARE(AIModelSettings::model(settings, AIProvider::apple), QString());
    QCOMPARE(AIModelSettings::model(settings, AIProvider::off), QString());
}

QTEST_GUILESS_MAIN(tst_AIKeyring)
#include "tst_AIKeyring.moc"
