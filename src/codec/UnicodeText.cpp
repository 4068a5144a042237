/*
 * Classifies white space, trims text by those classes and maps it to lower case, using ICU for
 * anything beyond ASCII. trimmed and trimmedSpaces share one trimming loop and differ only in the
 * predicate they pass. lowercased first tries a plain ASCII path and only then calls ICU's full
 * case mapping.
 */
#include "UnicodeText.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace UnicodeText {

bool isHorizontalSpace(char32_t c)
{
    if (c == u' ' || c == u'\t')
        return true;
    // Below 0x80 only space and tab count, so ICU is asked only about non-ASCII characters such as
    // U+00A0.
    if (c < 0x80)
        return false;
    return u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool isSpaceOrLineBreak(char32_t c)
{
    // 0x0A to 0x0D covers LF, VT, FF and CR; 0x85 is NEL.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 || isHorizontalSpace(c);
}

namespace {

template<typename IsSpace>
QString trimBy(QStringView text, IsSpace isSpace)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character of both sets lies in the basic multilingual plane, so UTF-16 units are enough here.
    while (begin < end && isSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace

QString trimmedSpaces(QStringView text)
{
    return trimBy(text, isHorizontalSpace);
}

QString trimmed(QStringView text)
{
    return trimBy(text, isSpaceOrLineBreak);
}

QString lowercased(QStringView text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII text folds only A to Z, by adding 32: "MiX" gives "mix".
    if (ascii) {
        QString result = text.toString();
        for (QChar &c : result) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        return result;
    }
    // Full lower-casing can make text longer, so the buffer gets 8 spare units; on overflow ICU
    // reports the length it needs and the call runs again with a buffer of that size.
    QString result(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(reinterpret_cast<UChar *>(result.data()), int32_t(result.size()),
                                  reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(length);
        status = U_ZERO_ERROR;
        length = u_strToLower(reinterpret_cast<UChar *>(result.data()), int32_t(result.size()),
                              reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), "", &status);
    }
    // If ICU still fails, Qt's simple lower-case mapping is used instead.
    if (U_FAILURE(status))
        return text.toString().toLower();
    result.resize(length);
    return result;
}

bool containsLowered(QStringView haystack, QStringView needle)
{
    return !needle.isEmpty() && haystack.contains(needle);
}

} // namespace UnicodeText
