#pragma once

#include <QStringView>

// The text of a field the user types into. Spaces and tabs at its ends are not part of what was typed;
// a line break or another space character is.
namespace FieldText {

QStringView trimmed(QStringView text);

} // namespace FieldText
