/*
 * Draws each mail service's mark from filled shapes, gradients and short text in a 24-by-24 unit
 * space that is scaled into the target box. Three marks are outlines parsed once from path data by
 * SVGPath; the rest are built from rectangles, ellipses and polylines. The static draw() is the
 * one drawing routine: the item's paint() forwards its string property to it, and other code calls
 * it directly with a box. The generic IMAP kind bypasses the unit space and draws the mail icon in
 * the caller's secondary colour.
 */
#include "ProviderLogo.h"

#include "IconImage.h"
#include "KitFonts.h"
#include "SVGPath.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QPainterPath &gmailOutline()
{
    // The function-local static parses the path only on first use, and every later call shares it.
    static const QPainterPath path = SVGPath::parse(
        u"M0 6C0 4.1 2.1 3 3.6 4.1L12 10.4L20.4 4.1C21.9 3 24 4.1 24 6V18.4C24 19.3 23.3 20 22.4 20H18.5V10.9L12 15.8L5.5 10.9V20H1.6C0.7 20 0 19.3 0 18.4Z"_qs);
    return path;
}

const QPainterPath &icloudOutline()
{
    static const QPainterPath path = SVGPath::parse(
        u"M6.2 19.5C3.3 19.5 1 17.2 1 14.4C1 11.8 2.9 9.6 5.4 9.3C6.1 6.2 8.9 4 12.2 4C15.9 4 18.9 6.8 19.3 10.4C21.5 10.9 23 12.8 23 15C23 17.5 21 19.5 18.5 19.5Z"_qs);
    return path;
}

const QPainterPath &protonOutline()
{
    static const QPainterPath path = SVGPath::parse(
        u"M2 6.4C2 5.1 3.5 4.4 4.5 5.2L12 11.6L19.5 5.2C20.5 4.4 22 5.1 22 6.4V17.5C22 19 20.8 20.2 19.3 20.2H4.7C3.2 20.2 2 19 2 17.5Z"_qs);
    return path;
}

QColor hex(quint32 value)
{
    // QColor::fromRgb with a packed value ignores the top byte and makes the colour opaque, so six
    // hex digits are enough.
    return QColor::fromRgb(value);
}

void fillRounded(QPainter &p, const QRectF &r, double radius, const QBrush &brush)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, brush);
}

void centredText(QPainter &p, const QString &text, double pixelSize, QFont::Weight weight, const QColor &color,
                 QPointF centre)
{
    QFont font(KitFonts::interfaceFamily());
    // A point is three quarters of a pixel at 96 dots per inch. This gives the requested pixel
    // size in logo units, which the painter's scale then enlarges.
    font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(weight);
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF metrics(font);
    // The box is 24 units wide, centred on centre.x and one line tall. This lets AlignCenter
    // centre the text both horizontally and vertically.
    const QRectF box(centre.x() - 12, centre.y() - metrics.height() / 2, 24, metrics.height());
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

ProviderLogo::ProviderLogo(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The default of 24 matches the unit space, so when the item takes its implicit size the mark
    // draws at one unit per pixel.
    setImplicitSize(m_size, m_size);
}

void ProviderLogo::setKind(const QString &value)
{
    if (m_kind == value)
        return;
    m_kind = value;
    update();
    emit changed();
}

void ProviderLogo::setSize(qreal value)
{
    if (m_size == value)
        return;
    m_size = value;
    // Only the implicit size follows size; paint() draws into the actual width and height.
    setImplicitSize(m_size, m_size);
    update();
    emit changed();
}

void ProviderLogo::setSecondary(const QColor &value)
{
    if (m_secondary == value)
        return;
    m_secondary = value;
    update();
    emit changed();
}

void ProviderLogo::paint(QPainter *painter)
{
    const std::optional<ProviderKind> kind = enumFromRawValue<ProviderKind>(m_kind);
    // An unknown kind string falls back to IMAP, which gives the mail icon in secondary.
    draw(*painter, QRectF(0, 0, width(), height()), kind.value_or(ProviderKind::imap), m_secondary);
}

void ProviderLogo::draw(QPainter &p, const QRectF &box, ProviderKind kind, const QColor &secondary)
{
    if (kind == ProviderKind::imap) {
        IconImage::paint(p, box, u"mail-01"_qs, secondary, 1);
        return;
    }
    // The scale fits the 24-unit square into the box's shorter side, and the translation centres
    // it. For a 48 by 32 box, s is 32 / 24, so the square is 32 across and moves 8 right and 0
    // down.
    const double s = std::min(box.width(), box.height()) / 24;
    // save() pairs with the restore() at the end, which undoes the transform, clip, pen and brush
    // set by any case.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(box.x() + (box.width() - 24 * s) / 2, box.y() + (box.height() - 24 * s) / 2);
    p.scale(s, s);
    switch (kind) {
    case ProviderKind::gmail:
        p.fillPath(gmailOutline(), hex(0xEA4335));
        // Once the outline is filled, clipping to it lets plain rectangles recolour its sides
        // while keeping the outline's curved edges.
        p.setClipPath(gmailOutline());
        p.fillRect(QRectF(0, 11, 5.455, 13), hex(0x4285F4));
        p.fillRect(QRectF(0, 0, 5.455, 11), hex(0xC5221F));
        p.fillRect(QRectF(18.545, 11, 6, 13), hex(0x34A853));
        p.fillRect(QRectF(18.545, 0, 6, 11), hex(0xFBBC04));
        break;
    case ProviderKind::outlook:
    case ProviderKind::microsoft365: {
        QLinearGradient back(15, 3, 15, 21);
        back.setColorAt(0, hex(0x28A8EA));
        back.setColorAt(1, hex(0x0A64C8));
        fillRounded(p, QRectF(7.5, 3, 15, 18), 2.2, back);
        QColor flap(Qt::white);
        flap.setAlphaF(0.55f);
        // The pen stays set after drawPolyline. fillRounded ignores it, and the next setPen
        // replaces it before the ellipse.
        p.setPen(QPen(flap, 1));
        p.drawPolyline(QPolygonF{QPointF(8.5, 10.5), QPointF(15, 14.5), QPointF(21.5, 10.5)});
        fillRounded(p, QRectF(1.5, 6.5, 11, 11), 1.8, hex(0x0364B8));
        p.setPen(QPen(Qt::white, 1.6));
        // Without NoBrush the ellipse would also be filled with the current brush; only its
        // outline is drawn.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4.3, 8.9, 5.4, 6.2));
        break;
    }
    case ProviderKind::icloud: {
        QLinearGradient g(12, 4, 12, 20);
        g.setColorAt(0, hex(0x5AB0FF));
        g.setColorAt(1, hex(0x2A7BEA));
        p.fillPath(icloudOutline(), g);
        break;
    }
    case ProviderKind::yahoo: {
        QPainterPath disc;
        disc.addEllipse(QRectF(0.5, 0.5, 23, 23));
        p.fillPath(disc, hex(0x6001D2));
        centredText(p, u"y!"_qs, 12.5, QFont::Black, Qt::white, QPointF(12, 12.3));
        break;
    }
    case ProviderKind::aol: {
        QPainterPath disc;
        disc.addEllipse(QRectF(0.5, 0.5, 23, 23));
        p.fillPath(disc, hex(0xFFD21F));
        centredText(p, u"AOL"_qs, 7.6, QFont::Black, Qt::black, QPointF(12, 12.2));
        break;
    }
    case ProviderKind::fastmail:
        fillRounded(p, QRectF(1, 1, 22, 22), 6, hex(0x0067B9));
        // The brush is cleared first so that drawRoundedRect strokes only the outline.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1.6));
        p.drawRoundedRect(QRectF(5, 7.5, 14, 9.5), 1.6, 1.6);
        p.setPen(QPen(hex(0xFFC107), 1.6));
        p.drawPolyline(QPolygonF{QPointF(5.6, 8.3), QPointF(12, 13), QPointF(18.4, 8.3)});
        break;
    case ProviderKind::zoho:
        fillRounded(p, QRectF(1, 5.5, 6.2, 6.2), 1.4, hex(0xE42527));
        fillRounded(p, QRectF(8.8, 3.5, 6.2, 6.2), 1.4, hex(0x089949));
        fillRounded(p, QRectF(16.6, 5.5, 6.2, 6.2), 1.4, hex(0x226DB4));
        fillRounded(p, QRectF(8.8, 12.5, 6.2, 6.2), 1.4, hex(0xF9B21D));
        break;
    case ProviderKind::proton: {
        QLinearGradient g(0, 2, 24, 22);
        g.setColorAt(0, hex(0x8A6CFF));
        g.setColorAt(1, hex(0x6D4AFF));
        p.fillPath(protonOutline(), g);
        break;
    }
    // IMAP already returned at the top of draw(), so this case draws nothing.
    case ProviderKind::imap:
        break;
    }
    p.restore();
}
