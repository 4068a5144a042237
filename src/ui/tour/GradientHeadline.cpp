/*
 * Draws a wrapped, centred headline with a vertical gradient brush. fit() tries font scales from 1
 * down in steps of 1 % until the text wraps into at most two lines of the width, and returns 0.8
 * if none does. layOut() builds a QTextLayout at that scale, elides anything past the first line
 * into a single line if the text is still too long, and stacks the lines at a fixed line height.
 * refit() runs when the text, size or width changes and publishes the resulting height as the
 * implicit height. paint() lays the text out again and draws it with the gradient pen.
 */
#include "GradientHeadline.h"

#include "SceneColour.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace SceneColour;

namespace {

// The line height the welcome layout budgets for one headline line.
constexpr double lineFactor = 1.22;
// Shrinking goes in steps of 1 % of the size.
constexpr double scaleStep = 0.01;

// Where each line of `text` ends when it wraps at `width`.
QList<int> lineEnds(const QString &text, const QFont &font, double width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QList<int> ends;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The end is an index into `text` that lies one past the line's last character.
        ends.append(line.textStart() + line.textLength());
    }
    layout.endLayout();
    return ends;
}

} // namespace

QFont GradientHeadline::font(double size, double scale)
{
    QFont font;
    // Points at 96 dots per inch, as the kit's texts: a pixel size would be rounded to whole pixels.
    font.setPointSizeF(size * scale * 0.75);
    font.setWeight(QFont::Bold);
    // Tracking is -2.4 % of the scaled size, so -0.72 for a size of 30 at scale 1.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.024 * size * scale);
    return font;
}

double GradientHeadline::fit(const QString &text, double size, double width)
{
    // (1 - 0.8) / 0.01 gives 20 steps, so scales 1.00 down to 0.81 are tested and 0.8 is returned
    // without a test.
    const int steps = int(std::lround((1 - minimumScale) / scaleStep));
    for (int step = 0; step < steps; ++step) {
        const double scale = 1 - step * scaleStep;
        if (lineEnds(text, font(size, scale), width).size() <= maximumLines)
            return scale;
    }
    return minimumScale;
}

GradientHeadline::GradientHeadline(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, &GradientHeadline::refit);
}

void GradientHeadline::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    refit();
}

void GradientHeadline::setSize(double size)
{
    // A fuzzy comparison prevents a refit for sizes that differ only by floating-point noise.
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    emit sizeChanged();
    refit();
}

void GradientHeadline::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    update();
}

void GradientHeadline::refit()
{
    QTextLayout layout;
    setImplicitHeight(layOut(layout));
    update();
}

double GradientHeadline::layOut(QTextLayout &layout) const
{
    // A width of at least 1 keeps the layout from running at zero width before the item is sized.
    const double width = std::max(this->width(), 1.0);
    const double scale = fit(m_text, m_size, width);
    const QFont font = GradientHeadline::font(m_size, scale);
    const double lineHeight = lineFactor * m_size * scale;
    QString text = m_text;
    const QList<int> ends = lineEnds(text, font, width);
    if (ends.size() > maximumLines)
        text = text.left(ends.first()) + QFontMetricsF(font).elidedText(text.mid(ends.first()), Qt::ElideRight, width);
    layout.setFont(font);
    layout.setText(text);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line is centred vertically in its own slot of `lineHeight`; for a size of 30 at
        // scale 1, the slots are 36.6 tall.
        line.setPosition(QPointF(0, lines * lineHeight + (lineHeight - line.height()) / 2));
        ++lines;
    }
    layout.endLayout();
    // Empty text still reserves the height of one line.
    return std::max(lines, 1) * lineHeight;
}

void GradientHeadline::paint(QPainter *painter)
{
    QTextLayout layout;
    const double height = layOut(layout);
    // The gradient spans the text's own frame, top to bottom.
    QLinearGradient ink(0, 0, 0, height);
    ink.setColorAt(0, m_dark ? white(1) : rgb(0x0E0E11));
    ink.setColorAt(1, m_dark ? rgb(0xCCCCCC) : rgb(0x3A3A40));
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setPen(QPen(QBrush(ink), 1));
    layout.draw(painter, QPointF(0, 0));
}
