#pragma once

#include "TranslateLanguage.h"

#include <QList>
#include <QString>

#include <optional>

// The fixed list of translation targets offered in the reader, the settings and the tour.
namespace TranslateLanguages {

const QList<TranslateLanguage> &all();
// The listed language, "zh" as Simplified Chinese, else a language named from the locale data.
TranslateLanguage language(const QString &code);
// Whether a message detected as `detected` is already in `language`; never for Hinglish.
bool isAlready(const std::optional<QString> &detected, const TranslateLanguage &language);
// The language part of a language tag ("pt" of "pt-BR"); the code itself when it has none.
QString languagePart(const QString &code);

} // namespace TranslateLanguages
