#include "MessagePicture.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

// The view's redraws after the engine reports a new scroll position before its frame is grabbed.
constexpr int framesToWait = 2;
// A grab the same as the slice before is the old position's frame (the engine was slow to show the
// new one): it is taken again after more redraws, this many times at the most, since a page can also
// look the same at two positions.
constexpr int maxRegrabs = 30;

} // namespace

QList<MessagePicture::Slice> MessagePicture::slices(double top, double bottom, double viewHeight, double pageHeight)
{
    QList<Slice> out;
    if (viewHeight <= 0 || bottom <= top)
        return out;
    const double lastScroll = std::max(0.0, pageHeight - viewHeight);
    for (double from = top; from < bottom;) {
        const double scroll = std::clamp(from, 0.0, lastScroll);
        const double to = std::min(bottom, scroll + viewHeight);
        // A page shorter than it said leaves the rest out of view: stop rather than scroll in place.
        if (to <= from)
            break;
        out.append({scroll, from, to});
        from = to;
    }
    return out;
}

MessagePicture::MessagePicture(QQuickItem &web, Runner run, const QRectF &section, qreal scale,
                               std::function<void(const QImage &)> done, QObject *parent)
    : QObject(parent), m_web(&web), m_run(std::move(run)), m_section(section), m_scale(scale), m_done(std::move(done))
{
    const double zoom = web.property("zoomFactor").toDouble();
    m_zoom = zoom > 0 ? zoom : 1;
    // The engine reports the scroll position of the frame it has put on screen.
    const int position = web.metaObject()->indexOfProperty("scrollPosition");
    if (position >= 0 && web.metaObject()->property(position).hasNotifySignal())
        connect(&web, web.metaObject()->property(position).notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("scrolled()")));
    m_run(u"FC.shotBegin()"_qs, [self = QPointer(this)](const QVariant &page) {
        if (self)
            self->start(page);
    });
}

void MessagePicture::start(const QVariant &page)
{
    const QVariantList values = page.toList();
    if (!m_web || values.size() != 4) {
        finish();
        return;
    }
    m_restore = QPointF(values[0].toDouble(), values[1].toDouble());
    const double pixelsPerUnit = m_zoom * m_scale;
    const double bottom = std::min(m_section.bottom(), m_section.top() + maxHeight / pixelsPerUnit);
    m_slices = slices(m_section.top(), bottom, values[2].toDouble(), values[3].toDouble());
    if (m_slices.isEmpty()) {
        finish();
        return;
    }
    m_picture = QImage(QSize(int(std::ceil(m_section.width() * pixelsPerUnit)),
                             int(std::ceil((m_slices.back().bottom - m_section.top()) * pixelsPerUnit))),
                       QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::transparent);
    next();
}

void MessagePicture::next()
{
    if (m_next >= m_slices.size() || !m_web) {
        finish();
        return;
    }
    // The page may scroll less than asked; the slice is cut at the position it reached.
    m_run(u"FC.shotScroll(%1)"_qs.arg(m_slices[m_next].scrollY), [self = QPointer(this)](const QVariant &reached) {
        if (!self)
            return;
        if (!reached.isValid()) {
            self->finish();
            return;
        }
        self->m_slices[self->m_next].scrollY = reached.toDouble();
        self->m_waiting = true;
        self->scrolled();
    });
}

double MessagePicture::scrollY() const
{
    return m_web ? m_web->property("scrollPosition").toPointF().y() / m_zoom : 0;
}

void MessagePicture::scrolled()
{
    if (!m_waiting || !m_web || std::abs(scrollY() - m_slices[m_next].scrollY) >= 1)
        return;
    m_waiting = false;
    grabAfterRedraws();
}

void MessagePicture::grabAfterRedraws()
{
    // The engine reports the position with its frame, which the view shows from its next redraw on:
    // a grab before that holds the rows of the position before.
    QQuickWindow *window = m_web->window();
    if (!window) {
        finish();
        return;
    }
    m_frames = framesToWait;
    m_swapped = connect(window, &QQuickWindow::frameSwapped, this, [this, window] {
        if (--m_frames > 0) {
            window->update();
            return;
        }
        disconnect(m_swapped);
        grab();
    });
    window->update();
}

void MessagePicture::grab()
{
    const QSize pixels(int(std::ceil(m_web->width() * m_scale)), int(std::ceil(m_web->height() * m_scale)));
    m_grab = m_web->grabToImage(pixels);
    if (!m_grab) {
        finish();
        return;
    }
    connect(m_grab.data(), &QQuickItemGrabResult::ready, this, [this] {
        const QImage shot = m_grab->image();
        m_grab.reset();
        if (m_next > 0 && shot == m_lastGrab && m_regrabs < maxRegrabs) {
            ++m_regrabs;
            grabAfterRedraws();
            return;
        }
        m_regrabs = 0;
        m_lastGrab = shot;
        const Slice &slice = m_slices[m_next];
        const double pixelsPerUnit = m_zoom * m_scale;
        const QRectF from((m_section.left() - m_restore->x()) * pixelsPerUnit, (slice.top - slice.scrollY) * pixelsPerUnit,
                          m_section.width() * pixelsPerUnit, (slice.bottom - slice.top) * pixelsPerUnit);
        QPainter painter(&m_picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(QPointF(0, (slice.top - m_section.top()) * pixelsPerUnit), from.size()),
                          shot, from);
        painter.end();
        ++m_next;
        next();
    });
}

void MessagePicture::finish()
{
    // Back to where the user had scrolled, once there is a place to go back to.
    if (m_run)
        m_run(m_restore ? u"FC.shotEnd(%1,%2)"_qs.arg(m_restore->x()).arg(m_restore->y()) : u"FC.shotEnd()"_qs, {});
    if (m_done)
        m_done(m_web ? m_picture : QImage());
    m_done = {};
    deleteLater();
}
