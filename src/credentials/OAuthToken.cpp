/*
 * Turns an OAuthToken into compact JSON and back, checking the type of every member it reads.
 * toJson writes the required members, then each optional one only when it is set, and stores
 * expiresAt counted from the 2001 reference date. fromJson parses through JsonCodec, reads text
 * members with readText, maps the provider's raw value back to the enum and undoes the date shift.
 * A failure leaves nothing and puts an "OAuthToken: " message in the optional error out-parameter.
 */
#include "OAuthToken.h"

#include "JsonCodec.h"

#include <cmath>

namespace {

// Always gives false, so callers can return its result directly; a null error pointer just drops
// the message.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool readText(const rapidjson::Value &object, const char *key, bool required, std::optional<QString> &out, QString *error)
{
    const auto member = object.FindMember(key);
    // An absent optional member gives true and leaves `out` untouched; fail runs only when the
    // member is required.
    if (member == object.MemberEnd())
        return !required || fail(error, u"OAuthToken: missing \"%1\""_qs.arg(QLatin1StringView(key)));
    if (!member->value.IsString())
        return fail(error, u"OAuthToken: \"%1\" is not a string"_qs.arg(QLatin1StringView(key)));
    // Passing the length keeps any embedded NUL characters in the text.
    out = QString::fromUtf8(member->value.GetString(), qsizetype(member->value.GetStringLength()));
    return true;
}

}

QByteArray OAuthToken::toJson() const
{
    JsonWriter writer;
    writer.startObject();
    writer.key("provider");
    writer.value(rawValue(provider));
    writer.key("clientID");
    writer.value(clientID);
    writer.key("accessToken");
    writer.value(accessToken);
    if (refreshToken) {
        writer.key("refreshToken");
        writer.value(*refreshToken);
    }
    writer.key("expiresAt");
    // Shifts from 1970 to 2001 seconds, e.g. 1,700,000,000 in memory is written as 721,692,800.
    writer.value(expiresAt - referenceDateOffset);
    if (email) {
        writer.key("email");
        writer.value(*email);
    }
    if (name) {
        writer.key("name");
        writer.value(*name);
    }
    if (isMicrosoftPersonal) {
        writer.key("isMicrosoftPersonal");
        writer.value(*isMicrosoftPersonal);
    }
    writer.endObject();
    // A writer failure yields an empty byte array rather than partial JSON.
    if (!writer.ok())
        return {};
    const std::string_view text = writer.view();
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<OAuthToken> OAuthToken::fromJson(const QByteArray &json, QString *error)
{
    rapidjson::Document document;
    QString problem;
    if (!JsonCodec::parse(json, document, &problem)) {
        fail(error, u"OAuthToken: "_qs + problem);
        return std::nullopt;
    }
    if (!document.IsObject()) {
        fail(error, u"OAuthToken: not a JSON object"_qs);
        return std::nullopt;
    }

    OAuthToken token;
    std::optional<QString> provider, clientID, accessToken;
    // The chain stops at the first bad member, so the error names only that one.
    if (!readText(document, "provider", true, provider, error) || !readText(document, "clientID", true, clientID, error)
        || !readText(document, "accessToken", true, accessToken, error)
        || !readText(document, "refreshToken", false, token.refreshToken, error)
        || !readText(document, "email", false, token.email, error) || !readText(document, "name", false, token.name, error))
        return std::nullopt;

    const auto parsedProvider = enumFromRawValue<OAuthProvider>(*provider);
    if (!parsedProvider) {
        fail(error, u"OAuthToken: unknown provider \"%1\""_qs.arg(*provider));
        return std::nullopt;
    }
    token.provider = *parsedProvider;
    token.clientID = *clientID;
    token.accessToken = *accessToken;

    const auto expires = document.FindMember("expiresAt");
    // GetDouble accepts integer JSON numbers too; non-finite values are rejected.
    if (expires == document.MemberEnd() || !expires->value.IsNumber() || !std::isfinite(expires->value.GetDouble())) {
        fail(error, u"OAuthToken: \"expiresAt\" is missing or not a number"_qs);
        return std::nullopt;
    }
    // Reverses the shift made in toJson.
    token.expiresAt = expires->value.GetDouble() + referenceDateOffset;

    const auto personal = document.FindMember("isMicrosoftPersonal");
    // A missing key leaves isMicrosoftPersonal empty, which is distinct from false.
    if (personal != document.MemberEnd()) {
        if (!personal->value.IsBool()) {
            fail(error, u"OAuthToken: \"isMicrosoftPersonal\" is not a boolean"_qs);
            return std::nullopt;
        }
        token.isMicrosoftPersonal = personal->value.GetBool();
    }
    return token;
}
