#pragma once

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QString>

// SVG path data to a vector path. Never fails: what cannot be read is skipped.
namespace SVGPath {

struct Token {
    char command = 0; // 0 for a number
    double number = 0;

    friend bool operator==(const Token &, const Token &) = default;
};

// Command letters and numbers, on the UTF-8 bytes. Signs and a second decimal point start a new
// number ("1-2.5.5" is 1, -2.5, .5); "e"/"E" outside a number is ignored.
QList<Token> tokenize(const QByteArray &d);

// Absolute and relative M L H V C S Q T A Z with implicit repetition; an arc is drawn as cubics.
QPainterPath parse(const QString &d);

} // namespace SVGPath
