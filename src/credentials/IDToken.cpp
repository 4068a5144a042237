/*
 * Decodes the payload segment of an ID token into a JSON object. From it, it picks the e-mail, the
 * display name and, for Microsoft, whether the tenant is the consumer one. Each field stays absent
 * when its claim is missing or unusable.
 */
#include "IDToken.h"

#include "MailAddress.h"
#include "UnicodeText.h"

#include <QJsonDocument>
#include <QUuid>

namespace {

// The tenant Microsoft signs consumer accounts into.
const QString consumerTenant = u"9188040d-6c67-4c5b-b112-36a304b66dad"_qs;

}

std::optional<QJsonObject> IDToken::claims(const QString &token)
{
    const QStringList pieces = token.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    // The payload is base64url without padding, so it is turned into standard base64 and padded; a
    // 10-character payload gets two '=' to reach 12.
    QString payload = pieces.at(1);
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0)
        payload.append(u'=');
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

IDToken::Identity IDToken::identity(const QJsonObject &claims, OAuthProvider provider)
{
    Identity identity;
    // Claims are tried in this order and the first valid address wins; a value that is not a
    // string or not a valid address moves on to the next claim.
    for (const char *claim : {"email", "preferred_username", "upn"}) {
        const QJsonValue value = claims.value(QLatin1StringView(claim));
        if (!value.isString())
            continue;
        const QString candidate = UnicodeText::trimmed(value.toString());
        if (MailAddress{QString(), candidate}.isValid()) {
            identity.email = candidate;
            break;
        }
    }
    const QJsonValue name = claims.value(u"name"_qs);
    if (name.isString())
        identity.name = name.toString();
    if (provider == OAuthProvider::microsoft) {
        const QJsonValue tid = claims.value(u"tid"_qs);
        // Plain 36-character form only: braces or other spellings are no tenant id.
        if (tid.isString() && tid.toString().size() == 36) {
            const QUuid uuid = QUuid::fromString(tid.toString());
            // A parse failure also gives a null QUuid, so a null result counts only when the text
            // is itself the null id. Lower-casing lets an upper-case tid match, and an unreadable
            // tid leaves isMicrosoftPersonal absent rather than false.
            if (!uuid.isNull() || tid.toString() == u"00000000-0000-0000-0000-000000000000"_qs)
                identity.isMicrosoftPersonal = uuid.toString(QUuid::WithoutBraces).toLower() == consumerTenant;
        }
    }
    return identity;
}
