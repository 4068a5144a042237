#pragma once

#include "OAuthProvider.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One stored OAuth sign-in, kept in the keychain as JSON under "oauth:" + account id.
struct OAuthToken {
    OAuthProvider provider = OAuthProvider::google;
    // The client it was issued to; renewals must present the same one.
    QString clientID;
    QString accessToken;
    std::optional<QString> refreshToken;
    // Seconds since 1970 in memory. The JSON form counts from 2001-01-01 (the format tokens were
    // first stored in), see `referenceDateOffset`.
    double expiresAt = 0;
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<bool> isMicrosoftPersonal;

    // Seconds from 1970-01-01 to 2001-01-01, both UTC.
    static constexpr double referenceDateOffset = 978307200;

    // Compact JSON; optional members only when present.
    QByteArray toJson() const;
    // Nothing for text that is not JSON, lacks a required member, has a wrong type or an unknown provider.
    static std::optional<OAuthToken> fromJson(const QByteArray &json, QString *error = nullptr);

    friend bool operator==(const OAuthToken &, const OAuthToken &) = default;
};
