/*
 * Folds, composes and splits text for search. Folding lower-cases through UnicodeText and then
 * applies NFC unless nothing reaches U+0300. Pure ASCII is lower-cased in place. Splitting walks
 * the text one character at a time, using single code units for ASCII and grapheme boundaries
 * otherwise, and judges each character by its first scalar.
 */
#include "SearchText.h"

#include "Graphemes.h"
#include "UnicodeText.h"

#include <QChar>

namespace {

// Joins a valid surrogate pair into one scalar; a lone or unpaired surrogate comes back as its own
// code unit value.
char32_t scalarAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

} // namespace

namespace SearchText {

// No character below U+0300 takes part in canonical composition, so such text is already NFC.
bool isTriviallyComposed(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
}

void foldInPlace(QString &text)
{
    // Non-ASCII text is replaced by a new folded string. ASCII only shifts A–Z by 32, so 'Q'
    // (0x51) becomes 'q' (0x71).
    if (!isAscii(text)) {
        text = fold(text);
        return;
    }
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QString composed(QStringView text)
{
    if (isTriviallyComposed(text))
        return text.toString();
    return text.toString().normalized(QString::NormalizationForm_C);
}

QString fold(QStringView text)
{
    QString lowered = UnicodeText::lowercased(text);
    // The composition check runs on the lowered text, because that is the text being normalized.
    if (isTriviallyComposed(lowered))
        return lowered;
    return lowered.normalized(QString::NormalizationForm_C);
}

bool contains(QStringView haystack, QStringView needle)
{
    return !needle.isEmpty() && haystack.contains(needle);
}

bool isLetterOrNumber(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar);
}

QStringList split(QStringView folded, QStringView keep)
{
    QStringList pieces;
    // -1 means no word is open; `close` appends the open piece ending before `at` and resets it.
    qsizetype pieceStart = -1;
    auto close = [&](qsizetype at) {
        if (pieceStart >= 0 && at > pieceStart)
            pieces.append(folded.sliced(pieceStart, at - pieceStart).toString());
        pieceStart = -1;
    };
    auto visit = [&](qsizetype start) {
        const char32_t scalar = scalarAt(folded, start);
        // `keep` is only consulted for scalars that fit in one code unit, so a `keep` character
        // outside the BMP never joins a word.
        const bool inWord = isLetterOrNumber(scalar) || (scalar < 0x10000 && keep.contains(QChar(char16_t(scalar))));
        if (inWord) {
            if (pieceStart < 0)
                pieceStart = start;
        } else {
            close(start);
        }
    };
    if (isAscii(folded)) {
        // Every ASCII character is a character of its own (CR LF is one, but both are separators).
        for (qsizetype i = 0; i < folded.size(); ++i)
            visit(i);
    } else {
        const QList<qsizetype> breaks = Graphemes::boundaries(folded);
        // Each boundary but the last is visited as the start of a character.
        for (qsizetype b = 0; b + 1 < breaks.size(); ++b)
            visit(breaks[b]);
    }
    // Closes a word that runs to the end, so "ab, cd" yields "ab" at the comma and "cd" here.
    close(folded.size());
    return pieces;
}

} // namespace SearchText
