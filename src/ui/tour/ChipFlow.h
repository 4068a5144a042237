#pragma once

#include <QList>
#include <QQuickItem>
#include <QSizeF>

// Flows its children, each at its own implicit size, into lines no wider than the item, each line
// centred on its own and each child centred on its line's height. A child wider than the item gets
// a line of its own and overflows both sides equally; it is never shrunk.
class ChipFlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    struct Row {
        QList<int> items;
        double width = 0;
        double height = 0;
        bool operator==(const Row &) const = default;
    };

    explicit ChipFlow(QQuickItem *parent = nullptr);

    // Greedy filling in order: a new line starts only when the item would make the line strictly wider
    // than `width`.
    static QList<Row> arrange(double width, const QList<QSizeF> &sizes, double spacing);
    // Where each item's top-left corner goes within `width`.
    static QList<QPointF> place(double width, const QList<QSizeF> &sizes, double spacing);

    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem *> flowed() const;

    double m_spacing = 0;
};
