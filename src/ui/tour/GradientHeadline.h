#pragma once

#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QTextLayout;

// The welcome page's headline: bold, centred, at most two lines, its glyphs brushed with a gradient
// from top to bottom (white to light grey in dark, near-black to dark grey in light). When two
// lines are not enough it shrinks, to 0.8 of its size at most, and then cuts the second line short.
// Painted, so the gradient shows on the software backend too.
class GradientHeadline : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    static constexpr int maximumLines = 2;
    static constexpr double minimumScale = 0.8;

    // The font at `scale` of `size`, with the headline's tracking.
    static QFont font(double size, double scale);
    // The largest scale, 1 down to `minimumScale`, at which `text` takes at most two lines of
    // `width`; `minimumScale` when none does.
    static double fit(const QString &text, double size, double width);

    explicit GradientHeadline(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    double size() const { return m_size; }
    void setSize(double size);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void sizeChanged();
    void darkChanged();

private:
    // Lays the text out at its fitted scale within the item's width; returns its height.
    double layOut(QTextLayout &layout) const;
    void refit();

    QString m_text;
    double m_size = 30;
    bool m_dark = false;
};
