/*
 * Checks the one-time move of settings from the OpenAI service to Custom AI. moveOldCustomAddress
 * rewrites an AppSettings value only when its OpenAI base address is not the default. AIKeyring's
 * moveOldKeyToCustom copies the stored key into the custom slot of an in-memory keychain. Each
 * data row runs against fresh settings or a fresh keychain backend.
 */
#include "AIKeyring.h"
#include "Keychain.h"
#include "MemoryKeychainBackend.h"
#include "SettingsMigration.h"
#include "TestModes.h"

#include <QCoro/QCoroTask>
#include <QtTest>

// The one-time move of another service's OpenAI-compatible address, and of its key, to Custom AI.
class tst_SettingsMigration : public QObject {
    Q_OBJECT

private slots:
    void moveOldCustomAddress_data();
    void moveOldCustomAddress();
    void keyFollowsTheAddress_data();
    void keyFollowsTheAddress();
};

// The comparison with the default ignores case, surrounding spaces and trailing slashes, so the
// capitalised row counts as the default; an address that is empty or only slashes has nothing to
// move.
void tst_SettingsMigration::moveOldCustomAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("moved");
    QTest::newRow("other service with a slash") << u"https://llm.fixture.example/v1/"_qs << true;
    QTest::newRow("the default") << u"https://api.openai.com/v1"_qs << false;
    QTest::newRow("the default in capitals, slashes and spaces") << u" HTTPS://API.OPENAI.COM/V1// "_qs << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("only slashes") << u"//"_qs << false;
}

void tst_SettingsMigration::moveOldCustomAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, moved);
    AppSettings settings;
    settings.aiProvider = AIProvider::openAI;
    settings.openAIModel = u"some/model"_qs;
    settings.openAIBaseURL = address;
    const AppSettings before = settings;
    QCOMPARE(SettingsMigration::moveOldCustomAddress(settings), moved);
    // A refused move must leave every field as it was, not only the provider.
    if (!moved) {
        QCOMPARE(settings, before);
        return;
    }
    // The trailing slash of the fixture address is dropped on the way over.
    QCOMPARE(settings.customBaseURL, u"https://llm.fixture.example/v1"_qs);
    QCOMPARE(settings.customModel, u"some/model"_qs);
    QCOMPARE(settings.openAIBaseURL, AppSettings().openAIBaseURL);
    QCOMPARE(settings.aiProvider, AIProvider::custom);
    // Once moved, the OpenAI address is the default again, so a second run finds nothing to do.
    QVERIFY(!SettingsMigration::moveOldCustomAddress(settings));
}

void tst_SettingsMigration::keyFollowsTheAddress_data()
{
    QTest::addColumn<QString>("customBefore");
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QString>("customAfter");
    QTest::addColumn<bool>("openAIKept");
    // With no custom key the OpenAI key moves over, trimmed of its spaces and newline, and leaves
    // its old slot; an existing custom key wins and both stay.
    QTest::newRow("custom has none") << QString() << false << u"sk-fixture-openai"_qs << false;
    QTest::newRow("custom has another") << u"sk-fixture-custom"_qs << false << u"sk-fixture-custom"_qs << true;
    QTest::newRow("test mode leaves the keychain alone") << QString() << true << QString() << true;
}

void tst_SettingsMigration::keyFollowsTheAddress()
{
    QFETCH(QString, customBefore);
    QFETCH(bool, testMode);
    QFETCH(QString, customAfter);
    QFETCH(bool, openAIKept);
    // The --perf argument turns a test mode on, in which the keychain is not touched.
    TestModes::setArguments(testMode ? QStringList{u"tst"_qs, u"--perf"_qs} : QStringList{u"tst"_qs});
    Keychain::setBackend(std::make_shared<MemoryKeychainBackend>());
    const QString service = Keychain::appService();
    // Both entries are cleared first so each row starts from just the keys it writes.
    QCoro::waitFor(Keychain::remove(u"ai:openai"_qs, service));
    QCoro::waitFor(Keychain::remove(u"ai:custom"_qs, service));
    QCoro::waitFor(Keychain::set(u" sk-fixture-openai \n"_qs, u"ai:openai"_qs, service));
    if (!customBefore.isEmpty())
        QCoro::waitFor(Keychain::set(customBefore, u"ai:custom"_qs, service));

    QCoro::waitFor(AIKeyring::shared().moveOldKeyToCustom());
    const std::optional<QString> custom = QCoro::waitFor(Keychain::get(u"ai:custom"_qs, service, false));
    QCOMPARE(custom.value_or(QString()), customAfter);
    QCOMPARE(QCoro::waitFor(Keychain::get(u"ai:openai"_qs, service, false)).has_value(), openAIKept);
    // The arguments go back to the plain ones so later rows and tests run outside test mode.
    TestModes::setArguments({u"tst"_qs});
}

QTEST_GUILESS_MAIN(tst_SettingsMigration)
#include "tst_SettingsMigration.moc"
