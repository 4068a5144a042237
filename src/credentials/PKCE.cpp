/*
 * Produces PKCE S256 values. The verifier comes from eight 32-bit words drawn from the system
 * random source, and their 32 bytes are base64url-encoded. The challenge is the SHA-256 of the
 * verifier's UTF-8, encoded the same way.
 */
#include "PKCE.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace {

QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}

QString PKCE::verifier()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64url(QByteArray(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words))));
}

QString PKCE::challenge(const QString &verifier)
{
    return base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}
