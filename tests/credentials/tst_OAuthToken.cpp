/*
 * Tests OAuthToken's JSON form and OAuthTokens' keychain storage. The JSON tests compare against
 * fixture files byte for byte, so the member order and formatting of toJson matter. They also
 * check that malformed or mistyped input yields no token and an error message. The storage tests
 * run against an in-memory keychain backend installed fresh for each test. They exercise save, the
 * compare-and-replace saveRefresh and remove, and show how unreadable or locked items surface.
 */
#include "CredentialsTestSupport.h"
#include "TestPaths.h"

#include "Keychain.h"
#include "MemoryKeychainBackend.h"
#include "OAuthToken.h"
#include "OAuthTokens.h"

#include <QFile>
#include <QtTest>

using TestSupport::run;

namespace {

// Returns an empty array when the file can't be opened. Trimming drops the file's trailing
// whitespace so its bytes can equal the toJson() output.
QByteArray fixture(const QString &name)
{
    QFile file(TestSupport::testDataFolder() + u"/"_qs + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

// 2001-01-01 + 800,000,000.5 s.
constexpr double fixtureExpiry1970 = 1'778'307'200.5;

// Builds a google token that differs from other samples only in its access token, with expiresAt 0
// and no refresh token, name or personal flag. Tokens built from different strings therefore
// compare unequal.
OAuthToken sample(const QString &access)
{
    return OAuthToken{OAuthProvider::google, u"c"_qs, access, std::nullopt, 0, u"a@example.com"_qs, std::nullopt, std::nullopt};
}

// Each test gets its own empty in-memory backend, so the items map the assertions inspect holds
// only what that test wrote.
std::shared_ptr<MemoryKeychainBackend> freshMemory()
{
    auto memory = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(memory);
    Keychain::resetForTesting();
    return memory;
}

}

class tst_OAuthToken : public QObject {
    Q_OBJECT

private slots:
    void readsFixtureWithItsEpoch();
    void writesFixtureBack();
    void minimalTokenOmitsOptionalMembers();
    void rejectsDamagedJson_data();
    void rejectsDamagedJson();
    void saveRefreshReplacesOnlyWhatItRenewed();
    void unreadableItemReadsAsAbsent();
    void refusedReadPropagates();
};

void tst_OAuthToken::readsFixtureWithItsEpoch()
{
    const auto token = OAuthToken::fromJson(fixture(u"oauth-token-full.json"_qs));
    QVERIFY(token);
    QCOMPARE(token->provider, OAuthProvider::microsoft);
    QCOMPARE(token->expiresAt, fixtureExpiry1970);
    // The qint64 cast drops the half second: 1,778,307,200 s after 1970 is 2026-05-09T06:13:20Z.
    QCOMPARE(QDateTime::fromSecsSinceEpoch(qint64(token->expiresAt), Qt::UTC).toString(Qt::ISODate),
             u"2026-05-09T06:13:20Z"_qs);
    QCOMPARE(token->refreshToken, std::optional<QString>(u"invented-refresh"_qs));
    QCOMPARE(token->email, std::optional<QString>(u"noor@example.com"_qs));
    QCOMPARE(token->name, std::optional<QString>(u"Noor Bellamy"_qs));
    QCOMPARE(token->isMicrosoftPersonal, std::optional<bool>(true));
}

void tst_OAuthToken::writesFixtureBack()
{
    const auto token = OAuthToken::fromJson(fixture(u"oauth-token-full.json"_qs));
    QVERIFY(token);
    // The round trip must reproduce the file exactly, so any change to member order or number
    // formatting in toJson breaks this test.
    QCOMPARE(token->toJson(), fixture(u"oauth-token-full.json"_qs));
}

void tst_OAuthToken::minimalTokenOmitsOptionalMembers()
{
    OAuthToken token;
    token.provider = OAuthProvider::google;
    token.clientID = u"c"_qs;
    token.accessToken = u"a"_qs;
    token.expiresAt = OAuthToken::referenceDateOffset + 800'000'000;
    QCOMPARE(token.toJson(), fixture(u"oauth-token-minimal.json"_qs));
    // Reading the output back must yield an equal token, with the absent optional members staying
    // nullopt.
    QCOMPARE(OAuthToken::fromJson(token.toJson()), std::optional<OAuthToken>(token));
}

void tst_OAuthToken::rejectsDamagedJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not JSON") << QByteArray("{\"provider\":");
    QTest::newRow("array") << QByteArray("[1]");
    QTest::newRow("missing accessToken") << QByteArray(R"({"provider":"google","clientID":"c","expiresAt":1})");
    QTest::newRow("missing expiresAt") << QByteArray(R"({"provider":"google","clientID":"c","accessToken":"a"})");
    QTest::newRow("unknown provider") << QByteArray(R"({"provider":"yahoo","clientID":"c","accessToken":"a","expiresAt":1})");
    QTest::newRow("date as text") << QByteArray(R"({"provider":"google","clientID":"c","accessToken":"a","expiresAt":"1"})");
    QTest::newRow("flag as text") << QByteArray(R"({"provider":"microsoft","clientID":"c","accessToken":"a","expiresAt":1,"isMicrosoftPersonal":"true"})");
    QTest::newRow("refresh as number") << QByteArray(R"({"provider":"google","clientID":"c","accessToken":"a","expiresAt":1,"refreshToken":5})");
}

void tst_OAuthToken::rejectsDamagedJson()
{
    QFETCH(QByteArray, json);
    QString error;
    // Every row must both fail to parse and leave a non-empty message in error.
    QCOMPARE(OAuthToken::fromJson(json, &error), std::optional<OAuthToken>());
    QVERIFY(!error.isEmpty());
}

void tst_OAuthToken::saveRefreshReplacesOnlyWhatItRenewed()
{
    auto memory = freshMemory();
    const OAuthToken old = sample(u"t"_qs), renewed = sample(u"r"_qs), newer = sample(u"n"_qs);

    run(OAuthTokens::save(old, u"acct"_qs));
    // Items are stored under the key oauth:<account id> and labelled with the Wrenfield: prefix
    // followed by that key.
    QCOMPARE(memory->items.value({Keychain::appService(), u"oauth:acct"_qs}).label, u"Wrenfield: oauth:acct"_qs);
    // saveRefresh replaces the stored token only while it still equals old, the token that was
    // renewed. It returns what the keychain holds afterwards.
    QCOMPARE(run(OAuthTokens::saveRefresh(renewed, old, u"acct"_qs)), std::optional<OAuthToken>(renewed));
    Keychain::resetForTesting();
    // The renewed token must still be found after resetForTesting, so it is really in the backend.
    QCOMPARE(run(OAuthTokens::read(u"acct"_qs, false)), std::optional<OAuthToken>(renewed));

    // A newer sign-in wins over a late renewal.
    run(OAuthTokens::save(newer, u"acct"_qs));
    // The stored token is now newer, not old, so nothing is replaced and the current token comes
    // back.
    QCOMPARE(run(OAuthTokens::saveRefresh(renewed, old, u"acct"_qs)), std::optional<OAuthToken>(newer));
    QCOMPARE(run(OAuthTokens::read(u"acct"_qs, false)), std::optional<OAuthToken>(newer));

    // A removed account stays removed.
    run(OAuthTokens::remove(u"acct"_qs));
    // With no item present, saveRefresh returns nullopt and does not recreate the item.
    QCOMPARE(run(OAuthTokens::saveRefresh(renewed, newer, u"acct"_qs)), std::optional<OAuthToken>());
    QVERIFY(memory->items.isEmpty());
}

void tst_OAuthToken::unreadableItemReadsAsAbsent()
{
    auto memory = freshMemory();
    memory->items.insert({Keychain::appService(), u"oauth:bad"_qs}, {"not json", {}});
    // A stored value that isn't a token reads as no token rather than as an error.
    QCOMPARE(run(OAuthTokens::read(u"bad"_qs, false)), std::optional<OAuthToken>());
}

void tst_OAuthToken::refusedReadPropagates()
{
    auto memory = freshMemory();
    memory->items.insert({Keychain::appService(), u"oauth:l"_qs}, {sample(u"x"_qs).toJson(), {}});
    // A locked backend must make both read and saveRefresh throw AccessError, while the prompt
    // counter stays at 0.
    memory->locked = true;
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(OAuthTokens::read(u"l"_qs, false)));
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(OAuthTokens::saveRefresh(sample(u"y"_qs), sample(u"x"_qs), u"l"_qs)));
    QCOMPARE(memory->prompts, 0);
}

QTEST_GUILESS_MAIN(tst_OAuthToken)
#include "tst_OAuthToken.moc"
