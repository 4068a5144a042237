/*
 * Resolves OAuth client registrations. resolve() asks the keychain first, then the INI file at
 * configFilePath(), then the value compiled into the build. client() combines an ID with a secret,
 * and looks up the secret for Google only.
 */
#include "OAuthApps.h"

#include "Keychain.h"
#include "OAuthBuildConfig.h"
#include "UnicodeText.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

struct Source {
    QString keychainKey;
    QString configKey;
    const char *built;
};

// Each Source ties together one value's keychain name, configuration key and build value.
const Source googleID{u"oauthapp:google:id"_qs, u"WrenfieldGoogleClientID"_qs, WRENFIELD_GOOGLE_CLIENT_ID_VALUE};
const Source googleSecret{u"oauthapp:google:secret"_qs, u"WrenfieldGoogleClientSecret"_qs,
                          WRENFIELD_GOOGLE_CLIENT_SECRET_VALUE};
const Source microsoftID{u"oauthapp:microsoft:id"_qs, u"WrenfieldMicrosoftClientID"_qs, WRENFIELD_MICROSOFT_CLIENT_ID_VALUE};

// The keychain item wins even when empty (a user can switch a built-in client off that way);
// the configuration is trimmed and empty there means absent.
QCoro::Task<std::optional<QString>> resolve(Source source, bool allowsInteraction)
{
    // The keychain lookup may prompt when allowsInteraction is set; a value found there is
    // returned untrimmed.
    auto item = co_await Keychain::get(source.keychainKey, Keychain::appService(), allowsInteraction);
    if (item)
        co_return item;
    const QSettings config(OAuthApps::configFilePath(), QSettings::IniFormat);
    const QVariant configured = config.value(source.configKey);
    // Only a string counts; a value of any other type read from the file is treated as absent.
    QString value = configured.typeId() == QMetaType::QString ? configured.toString() : QString();
    if (value.isEmpty())
        value = QString::fromUtf8(source.built);
    // Trimming comes after the fallback. A configured value of only spaces is not empty, so it
    // skips the build value and then trims to nothing, which yields no value.
    value = UnicodeText::trimmed(value);
    if (value.isEmpty())
        co_return std::nullopt;
    co_return value;
}

}

QString OAuthApps::configFilePath()
{
    const QString chosen = qEnvironmentVariable("WRENFIELD_OAUTH_CLIENTS");
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Wrenfield/oauth-clients.ini"_qs;
}

QCoro::Task<std::optional<OAuthClient>> OAuthApps::client(OAuthProvider provider, bool allowsInteraction)
{
    const Source source = provider == OAuthProvider::microsoft ? microsoftID : googleID;
    const std::optional<QString> id = co_await resolve(source, allowsInteraction);
    // An empty ID, such as one from an empty keychain item, means there is no client.
    if (!id || id->isEmpty())
        co_return std::nullopt;
    if (provider == OAuthProvider::microsoft)
        co_return OAuthClient{*id, std::nullopt};
    std::optional<QString> secret = co_await resolve(googleSecret, allowsInteraction);
    // An empty secret is sent as no secret at all.
    if (secret && secret->isEmpty())
        secret.reset();
    co_return OAuthClient{*id, secret};
}
