#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An icon of the set drawn in a square, in one colour. An unknown name draws nothing but keeps
// its square. The painted texture is cached, so moving an icon costs almost nothing.
class Icon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(qreal weight READ weight WRITE setWeight NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // Draw a platform symbol name (through the symbol map) instead of an icon of the set.
    Q_PROPERTY(bool symbol READ symbol WRITE setSymbol NOTIFY changed)
    // An icon of the set drawn solid: each of its outlines filled as well as stroked.
    Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY changed)

public:
    explicit Icon(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QString name() const { return m_name; }
    void setName(const QString &value);
    qreal size() const { return m_size; }
    void setSize(qreal value);
    qreal weight() const { return m_weight; }
    void setWeight(qreal value);
    QColor color() const { return m_color; }
    void setColor(const QColor &value);
    bool symbol() const { return m_symbol; }
    void setSymbol(bool value);
    bool filled() const { return m_filled; }
    void setFilled(bool value);

signals:
    void changed();

private:
    template <typename T>
    void assign(T &field, const T &value);

    QString m_name;
    qreal m_size = 16;
    qreal m_weight = 1;
    QColor m_color = Qt::black;
    bool m_symbol = false;
    bool m_filled = false;
};
