/*
 * Paints the mark in coordinates scaled by the frame's width, so every point is a fraction of w.
 * The blue gradient square goes down first, then a soft shadow under the flap, then the white flap
 * itself.
 */
#include "AppMark.h"

#include "SoftShadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void AppMark::paint(QPainter &painter, const QRectF &frame)
{
    const qreal w = frame.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // After translating, the shapes run from (0, 0) to (w, w); restore undoes the shift.
    painter.translate(frame.topLeft());

    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, w, w), 0.235 * w, 0.235 * w);
    QLinearGradient ground(QPointF(0, 0), QPointF(0, w));
    ground.setColorAt(0, QColor(58, 123, 250));
    ground.setColorAt(1, QColor(31, 91, 224));
    painter.fillPath(square, ground);

    QPainterPath flap(QPointF(0.18 * w, 0.2 * w));
    flap.lineTo(0.82 * w, 0.2 * w);
    flap.quadTo(0.91 * w, 0.2 * w, 0.87 * w, 0.33 * w);
    flap.lineTo(0.56 * w, 0.6 * w);
    flap.quadTo(0.5 * w, 0.65 * w, 0.44 * w, 0.6 * w);
    flap.lineTo(0.13 * w, 0.33 * w);
    flap.quadTo(0.09 * w, 0.2 * w, 0.18 * w, 0.2 * w);
    flap.closeSubpath();
    // The shadow is painted before the flap so that the white fill covers it and it shows only at
    // the edges; with w = 100 it blurs 2 and drops 1.5.
    SoftShadow::paint(painter, flap, QColor(0, 0, 0, qRound(0.18 * 255)), 0.02 * w, QPointF(0, 0.015 * w));
    painter.fillPath(flap, Qt::white);
    painter.restore();
}
