#pragma once

#include "DropItem.h"

#include <QFont>
#include <QSizeF>

// The fonts of drop-down rows and the size a page of rows needs; the card draws with the same
// geometry.
namespace DropMetrics {

const QFont &titleFont();
const QFont &detailFont();
const QFont &headerFont();

// The width of a text on one line in a font, raised to the next whole point. Without a GUI
// application (the console harnesses) there are no font metrics, and an average advance of
// 0.6 em per character stands in.
double textWidth(const QString &text, const QFont &font);

// 10 + the row heights (header 25, divider 9, others 26); width between max(minWidth, 170) and 380.
QSizeF size(const QList<DropItem> &rows, double minWidth);

} // namespace DropMetrics
