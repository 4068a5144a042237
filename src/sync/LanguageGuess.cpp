/*
 * Runs CLD2 over the text as UTF-8 plain text and turns its language code into the form the
 * records use, dropping the unknown results.
 */
#include "LanguageGuess.h"

#include <cld2/public/compact_lang_det.h>

#include <QHash>

namespace LanguageGuess {

std::optional<QString> detect(QStringView text)
{
    // Counted in UTF-16 units: 20 still gives nothing, and 21 is the shortest text tried.
    if (text.size() <= 20)
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    bool reliable = false;
    int validPrefix = 0;
    const CLD2::Language language =
        CLD2::DetectLanguageCheckUTF8(utf8.constData(), int(utf8.size()), true, &reliable, &validPrefix);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return std::nullopt;
    QString code = QString::fromLatin1(CLD2::LanguageCode(language));
    // CLD2 keeps a few withdrawn ISO 639 codes; BCP-47 uses their replacements.
    static const QHash<QString, QString> replaced{{u"iw"_qs, u"he"_qs}, {u"in"_qs, u"id"_qs},
                                                  {u"ji"_qs, u"yi"_qs}, {u"jw"_qs, u"jv"_qs},
                                                  {u"zh"_qs, u"zh-Hans"_qs}};
    // Codes outside the table pass through unchanged; "zh" becomes "zh-Hans".
    code = replaced.value(code, code);
    if (code.isEmpty() || code == u"un")
        return std::nullopt;
    return code;
}

} // namespace LanguageGuess
