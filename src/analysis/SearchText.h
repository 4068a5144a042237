#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The text rules shared by search, smart folders and retrieval: lower-casing with canonical composition (so
// that "é" typed precomposed finds "e" + combining accent), substring tests, and word splitting by
// user-perceived characters.
namespace SearchText {

// Default Unicode lower-case mapping, then NFC. Pure ASCII and text below U+0300 skip the composition.
QString fold(QStringView text);

// `fold` in place; pure ASCII text is lower-cased without a copy.
void foldInPlace(QString &text);

// Whether composition leaves the text unchanged without looking it up (nothing at or above U+0300).
bool isTriviallyComposed(QStringView text);

// Plain substring test of two folded texts; an empty needle matches nothing.
bool contains(QStringView haystack, QStringView needle);

// `fold` of a needle that is already lower-case: only the composition.
QString composed(QStringView text);

// Whether the user-perceived character starting at `text` (its first scalar) is a letter or a number.
bool isLetterOrNumber(char32_t firstScalar);

// Splits folded text at every user-perceived character that is not a letter or number and not one of
// `keep`; empty pieces are dropped.
QStringList split(QStringView folded, QStringView keep);

// Whether the text is only ASCII.
bool isAscii(QStringView text);

} // namespace SearchText
