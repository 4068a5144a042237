#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// HTML character references, as far as mail bodies use them.
namespace Entities {

// Lower-case entity name to its text; built once, then only read.
const QHash<QString, QString> &named();

// The text of the reference whose name (the part between "&" and ";") is `name`: a name of the table in any
// letter case, "#" and a decimal number, or "#x" and a hexadecimal one. Nothing when it names no character.
std::optional<QString> decode(QStringView name);

} // namespace Entities
