#pragma once

#include <QQuickPaintedItem>

// The welcome page's backdrop: a flat base, a wash of light centred on the ghost window's top edge,
// a glow behind the mark, in dark a vignette, and the tour's grain over everything. Painted, so it
// looks the same on the software backend.
class WelcomeBackdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    explicit WelcomeBackdrop(QQuickItem *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    void paint(QPainter *painter) override;

signals:
    void darkChanged();

private:
    bool m_dark = false;
};
