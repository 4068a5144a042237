#pragma once

#include <QString>
#include <QStringView>
#include <unicode/unistr.h>

// QString and ICU both count UTF-16 units, so text crosses between them without conversion.
namespace IcuString {

// A read-only ICU view of `text`; it must not outlive the text it aliases.
inline icu::UnicodeString alias(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

inline QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace IcuString
