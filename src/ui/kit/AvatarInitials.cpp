/*
 * Builds initials from the name, or from the address when the name holds only spaces and tabs. The
 * text is split on spaces, dots, underscores and hyphens, and only pieces that begin with a letter
 * or digit are kept. One piece gives its first two characters; more pieces give the first
 * character of each of the first two, upper-cased. The address "ada.lovelace@x" gives "AL".
 */
#include "AvatarInitials.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace AvatarInitials {

namespace {

// The first `count` user-perceived characters of a piece.
QString firstCharacters(const QString &piece, int count)
{
    // Stepping by grapheme boundaries keeps an accented or combined character whole; a piece
    // shorter than `count` ends at its own end.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return piece.left(end);
}

bool startsWithLetterOrNumber(const QString &piece)
{
    // A surrogate pair is read as one code point, so a letter outside the basic plane counts.
    // SkipEmptyParts means no piece is empty, so at(0) exists.
    const char32_t first = piece.at(0).isHighSurrogate() && piece.size() > 1
        ? QChar::surrogateToUcs4(piece.at(0), piece.at(1))
        : piece.at(0).unicode();
    return QChar::isLetterOrNumber(first);
}

} // namespace

QString of(const QString &name, const QString &email)
{
    static const QRegularExpression blanks(u"^[ \t]+|[ \t]+$"_qs);
    // The trim is only used for the test; the untrimmed name is what gets split.
    const QString source = QString(name).remove(blanks).isEmpty() ? email : name;
    static const QRegularExpression separators(u"[ ._-]"_qs);
    QStringList pieces;
    for (const QString &piece : source.split(separators, Qt::SkipEmptyParts)) {
        if (startsWithLetterOrNumber(piece))
            pieces.append(piece);
    }
    // A source with no usable piece, such as "--" or an empty address, gives "?".
    if (pieces.isEmpty())
        return u"?"_qs;
    if (pieces.size() == 1)
        return firstCharacters(pieces[0], 2).toUpper();
    return (firstCharacters(pieces[0], 1) + firstCharacters(pieces[1], 1)).toUpper();
}

QString colourKey(const QString &name, const QString &email)
{
    return email.isEmpty() ? name : email;
}

} // namespace AvatarInitials
