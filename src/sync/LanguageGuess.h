#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The dominant language of a downloaded text, as the BCP-47 code the records use.
namespace LanguageGuess {

// Nothing for 20 characters or fewer, or when the recognizer names no language reliably.
std::optional<QString> detect(QStringView text);

} // namespace LanguageGuess
