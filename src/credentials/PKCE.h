#pragma once

#include <QString>

// Proof Key for Code Exchange (RFC 7636) with the S256 method.
namespace PKCE {
// 32 random bytes from the system's secure source, base64url without padding: 43 characters.
QString verifier();
// base64url(SHA-256(verifier)) without padding.
QString challenge(const QString &verifier);
}
