#pragma once

#include <QString>

#include <optional>

// One OAuth client registration.
struct OAuthClient {
    QString id;
    // Google only, and only when configured and not empty.
    std::optional<QString> secret;

    friend bool operator==(const OAuthClient &, const OAuthClient &) = default;
};
