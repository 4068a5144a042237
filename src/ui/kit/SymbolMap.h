#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// The platform's named symbols that the views ask for ("chevron.down", "paperplane.fill", …),
// drawn with drawings of our own: most reuse an icon of the icon set, the rest have a line
// drawing here. A name the map lacks draws the fallback glyph, a dotted rounded square.
namespace SymbolMap {

// Every symbol name the map draws.
QStringList names();
bool contains(const QString &name);

// Draws the symbol centred in `box` in one colour; `weight` scales the lines (semibold ≈ 1.25).
void paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &color, double weight = 1);

} // namespace SymbolMap
