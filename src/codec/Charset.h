#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Charset labels as mail writes them, and the one way bytes become text. Decoding never fails:
// bytes that do not fit the label fall back to UTF-8, repaired UTF-8 or Windows-1252.
namespace Charset {

// A null label and an empty one both name nothing.
QString decode(const QByteArray &bytes, const QString &label = QString());

// The ICU converter name for `label`, or nothing when no converter knows it.
std::optional<QString> encoding(const QString &label);

} // namespace Charset
