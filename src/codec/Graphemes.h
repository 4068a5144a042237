#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// User-perceived characters: extended grapheme clusters, where CR LF counts as one.
// QString::size() counts UTF-16 units and is the wrong measure for limits given in characters.
namespace Graphemes {

qsizetype count(QStringView text);

// UTF-16 offset of every character start, followed by text.size().
QList<qsizetype> boundaries(QStringView text);

// The first `n` characters of `text` (all of it when it holds fewer).
QString prefix(QStringView text, qsizetype n);

} // namespace Graphemes
