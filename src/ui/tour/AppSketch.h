#pragma once

#include <QColor>
#include <QQuickPaintedItem>

// The look page's miniature main window: window buttons, a sidebar of three rows (the first in
// the accent) and a list of three messages on a card. Mode 0 light, 1 dark, 2 both, split along
// the diagonal from the top-right to the bottom-left corner with the dark one below it.
class AppSketch : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY changed)

public:
    explicit AppSketch(QQuickItem *parent = nullptr);

    int mode() const { return m_mode; }
    void setMode(int mode);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &accent);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    void paintWindow(QPainter *painter, bool dark) const;

    int m_mode = 0;
    QColor m_accent = QColor(0, 122, 255);
};
