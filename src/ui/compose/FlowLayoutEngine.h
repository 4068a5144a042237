#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Lays a recipient row's chips and its typing field out in lines: each item at its ideal size, a
// new line when the next would pass the right edge, items lower than a chip centred on its 22-point
// line, and the last item (the field) stretched to the end of its line, or over the whole width
// after a break.
class FlowLayoutEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing MEMBER spacing NOTIFY spacingChanged)

public:
    using QObject::QObject;

    double spacing = 4;

    // The size the items need on lines `width` wide (400 without a width): always the full width.
    static QSizeF measure(const QList<QSizeF> &ideal, std::optional<double> width, double spacing);
    // The items' rectangles inside `bounds`, in order.
    static QList<QRectF> place(const QList<QSizeF> &ideal, const QRectF &bounds, double spacing);

    // For the view: `sizes` as [width, height] pairs; the answer holds { x, y, width, height } maps,
    // then one { width, height } map of the measured size.
    Q_INVOKABLE QVariantList layout(const QVariantList &sizes, double width) const;

signals:
    void spacingChanged();
};
