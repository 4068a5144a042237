#pragma once

#include "OAuthProvider.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The claims of an ID token (a JSON Web Token) read without checking its signature: they only name
// the signed-in account, they grant nothing.
namespace IDToken {
std::optional<QJsonObject> claims(const QString &token);

struct Identity {
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<bool> isMicrosoftPersonal;
};
// E-mail: the first of "email", "preferred_username", "upn" that is a valid address once trimmed.
// Microsoft only: personal when "tid" is the consumer tenant.
Identity identity(const QJsonObject &claims, OAuthProvider provider);
}
