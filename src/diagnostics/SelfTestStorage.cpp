/*
 * Runs the storage self-checks and reports each one through `check`: a Keychain update and
 * removal, the order rules for saving refreshed OAuth tokens, and tolerant decoding of saved
 * settings and of accounts in older layouts. The coroutine checks write real Keychain items and
 * remove them as they go, and `cleanUp` removes the token stored under an id. The anonymous
 * helpers build fixed tokens, JSON documents and accounts. Exceptions are caught and reported as
 * failed checks, so no check stops the ones after it.
 */
#include "SelfTest.h"

#include "Account.h"
#include "AppSettings.h"
#include "JsonCodec.h"
#include "Keychain.h"
#include "OAuthFlow.h"
#include "OAuthTokens.h"
#include "ProviderPresets.h"
#include "TolerantDecoder.h"
#include "Uuid.h"

#include <rapidjson/document.h>

#include <stdexcept>

namespace {

const QString sampleAddress = u"a@example.com"_qs;

// Differs from the others only in its access token; expired long ago and without a refresh token.
OAuthToken token(const QString &access)
{
    // Every field but the access token is fixed, so comparing two tokens tells which of T, R or N
    // is stored.
    return OAuthToken{OAuthProvider::google, u"c"_qs, access, std::nullopt, -62135596800.0, sampleAddress, std::nullopt, std::nullopt};
}

// A read that throws counts as nothing read.
QCoro::Task<std::optional<OAuthToken>> readBack(QString id)
{
    try {
        co_return co_await OAuthTokens::read(id, true);
    } catch (...) {
        co_return std::nullopt;
    }
}

rapidjson::Document parsed(const QByteArray &json)
{
    rapidjson::Document document;
    QString problem;
    // A parse failure becomes an exception carrying the parser's message, which the callers' try
    // blocks report as a failed check.
    if (!JsonCodec::parse(json, document, &problem))
        throw std::runtime_error(problem.toStdString());
    return document;
}

Account olderAccount()
{
    // Dereferenced without a check: the Gmail preset must exist.
    const ProviderPresets::Preset gmail = *ProviderPresets::preset(ProviderKind::gmail);
    Account account;
    account.name = u"Work"_qs;
    account.email = sampleAddress;
    account.username = sampleAddress;
    account.senderName = u"A"_qs;
    account.provider = ProviderKind::gmail;
    account.imap = ServerConfig{gmail.imap.host, 993, Security::tls};
    account.smtp = ServerConfig{gmail.smtp.host, 465, Security::tls};
    // Set so that removing "auth" from the encoded copy below removes something that is really
    // there.
    account.auth = AuthKind::password;
    return account;
}

// The account check counts an account as kept only when its email is not empty, and this default
// leaves the email empty.
Account defaultAccount()
{
    Account account;
    account.imap = ServerConfig{QString(), 993, Security::tls};
    account.smtp = ServerConfig{QString(), 465, Security::tls};
    return account;
}

} // namespace

namespace SelfTest {

QCoro::Task<> keychain()
{
    // Two stores under one name: the read must return the second secret, which shows the store
    // updated the item in place.
    const QString k = itemName();
    const QString service = Keychain::appService();
    try {
        co_await Keychain::store(u"first"_qs, k, service, true);
        co_await Keychain::store(u"second"_qs, k, service, true);
    } catch (...) {
        check(u"Keychain write"_qs, false, describe(std::current_exception()));
        co_return;
    }
    // Read once before and once after removal: v must be "second" and w must be empty; v is shown
    // as the detail, "nil" when missing.
    const std::optional<QString> v = co_await Keychain::get(k, service, true);
    co_await Keychain::remove(k, service);
    const std::optional<QString> w = co_await Keychain::get(k, service, true);
    check(u"Keychain updates a secret in place and removes it"_qs, v == u"second"_qs && !w, v.value_or(u"nil"_qs));
}

QCoro::Task<> refreshTokens(QString id)
{
    // T is the token a refresh starts from, R is what the refresh returns, and N is a newer
    // sign-in saved in between.
    const OAuthToken T = token(u"t"_qs), R = token(u"r"_qs), N = token(u"n"_qs);

    const QString asksTitle = u"A token without a refresh token asks to sign in again"_qs;
    try {
        // T has no refresh token, so this must throw an OAuthError of kind needsSignIn; returning
        // normally fails the check.
        co_await OAuthFlow::refresh(T, true);
        check(asksTitle, false);
    } catch (const OAuthError &error) {
        check(asksTitle, error.kind == OAuthError::Kind::needsSignIn, error.errorDescription());
    } catch (...) {
        check(asksTitle, false, describe(std::current_exception()));
    }

    // Each step starts from what the one before left stored.
    std::exception_ptr failure;
    try {
        co_await OAuthTokens::save(T, id, true);
        std::optional<OAuthToken> r = co_await OAuthTokens::saveRefresh(R, T, id);
        std::optional<OAuthToken> stored = co_await readBack(id);
        check(u"A normal refresh replaces its previous Keychain token"_qs, r == R && stored == R);

        co_await OAuthTokens::save(N, id, true);
        // Still reports T as the token it started from while N is stored, so it must return N and
        // leave N in place.
        r = co_await OAuthTokens::saveRefresh(R, T, id);
        stored = co_await readBack(id);
        check(u"An old refresh can't overwrite a newer sign-in"_qs, r == N && stored == N);

        co_await OAuthTokens::remove(id);
        // With nothing stored, the refresh must return nothing and must not write R back.
        r = co_await OAuthTokens::saveRefresh(R, N, id);
        stored = co_await readBack(id);
        check(u"A refresh can't restore the Keychain token of a removed account"_qs, !r && !stored);
    } catch (...) {
        // A throw in any step skips the steps after it and produces one failed check.
        failure = std::current_exception();
    }
    if (failure)
        check(u"Refresh Keychain updates"_qs, false, describe(failure));
}

QCoro::Task<> cleanUp(QString id)
{
    // Under the token write lock, so that it never interleaves with a renewal of the rest of the app.
    co_await OAuthTokens::remove(id);
}

void savedSettings()
{
    const AppSettings defaults;
    // "sepia" is not an accepted appearance, while the other two keys are valid and must survive.
    const rapidjson::Document stored = parsed(R"({"finishedOnboarding":true,"appearance":"sepia","checkEveryMinutes":7})");
    const AppSettings s = TolerantDecoder::repair<AppSettings>(&stored, defaults);
    check(u"Old settings keep what they can (unknown appearance falls back, the rest stays)"_qs,
          s.finishedOnboarding && s.checkEveryMinutes == 7 && s.appearance == defaults.appearance);
}

void savedAccounts()
{
    rapidjson::Document stored(rapidjson::kArrayType);
    try {
        const std::optional<QByteArray> encoded = JsonCodec::encode(olderAccount());
        if (!encoded)
            throw std::runtime_error("the account does not encode");
        const rapidjson::Document older = parsed(*encoded);
        if (!older.IsObject())
            throw std::runtime_error("the account is not written as an object");
        auto &allocator = stored.GetAllocator();
        // Two deep copies in the array's allocator, one left whole and one trimmed; `older` itself
        // is not changed.
        rapidjson::Value whole(older, allocator);
        rapidjson::Value earlier(older, allocator);
        // As a version before these fields wrote it.
        earlier.RemoveMember("auth");
        earlier.RemoveMember("roleOverrides");
        // An object with none of Account's members, which must not end up as an account with an
        // address.
        rapidjson::Value nonsense(rapidjson::kObjectType);
        nonsense.AddMember("nonsense", 1, allocator);
        stored.PushBack(whole, allocator).PushBack(earlier, allocator).PushBack(nonsense, allocator);
    } catch (...) {
        check(u"Saved state"_qs, false, describe(std::current_exception()));
        return;
    }
    const QList<Account> loaded = TolerantDecoder::list<Account>(&stored, std::function<Account()>(defaultAccount));
    qsizetype kept = 0;
    bool sameAddress = true;
    for (const Account &account : loaded) {
        if (account.email.isEmpty())
            continue;
        ++kept;
        sameAddress = sameAddress && account.email == sampleAddress;
    }
    // Expects 2, the whole entry and the trimmed one, both with the sample address; `kept` is
    // shown as the detail.
    check(u"Accounts saved by an older version are all kept"_qs, kept == 2 && sameAddress, QString::number(kept));
}

} // namespace SelfTest
