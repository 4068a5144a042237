/*
 * Keeps the focused control of a Flickable in view. Active-focus changes in the flickable's window
 * and changes of its height or content height each call reveal. reveal polishes the control's
 * ancestors, maps the control's box into content coordinates and sets contentY from offsetShowing.
 * The window connection is remade when the flickable or its window changes.
 */
#include "FocusScroller.h"

#include <QQuickWindow>

#include <algorithm>

void FocusScroller::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    if (m_flickable)
        disconnect(m_flickable, nullptr, this, nullptr);
    m_flickable = flickable;
    if (m_flickable) {
        connect(m_flickable, &QQuickItem::windowChanged, this, &FocusScroller::watchWindow);
        // A view made smaller, or laid out after its control took the focus, shows it again.
        connect(m_flickable, &QQuickItem::heightChanged, this, &FocusScroller::reveal);
        // The signal is looked up by name because the flickable is only known as a QQuickItem; an
        // item without it gets no content-height trigger.
        if (const int changed = m_flickable->metaObject()->indexOfSignal("contentHeightChanged()"); changed >= 0)
            connect(m_flickable, m_flickable->metaObject()->method(changed), this,
                    metaObject()->method(metaObject()->indexOfSlot("reveal()")));
    }
    watchWindow();
    emit flickableChanged();
}

void FocusScroller::watchWindow()
{
    disconnect(m_windowFocus);
    if (QQuickWindow *window = m_flickable ? m_flickable->window() : nullptr)
        m_windowFocus = connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusScroller::reveal);
}

double FocusScroller::offsetShowing(double contentY, double viewHeight, double contentHeight, double top,
                                    double bottom, double margin)
{
    // For example, with contentY 0, a view 100 high, content 500, a control at 150 to 170 and
    // margin 12, the bottom 182 passes 100, so wanted is 82. The top 138 is not above 82, so 82
    // stands. The top check runs last, so a control taller than the view shows its top.
    double wanted = contentY;
    if (bottom + margin > contentY + viewHeight)
        wanted = bottom + margin - viewHeight;
    if (top - margin < wanted)
        wanted = top - margin;
    return std::clamp(wanted, 0.0, std::max(0.0, contentHeight - viewHeight));
}

void FocusScroller::reveal()
{
    QQuickWindow *window = m_flickable ? m_flickable->window() : nullptr;
    QQuickItem *focus = window ? window->activeFocusItem() : nullptr;
    const auto *content = m_flickable ? m_flickable->property("contentItem").value<QQuickItem *>() : nullptr;
    // A focused item outside the content, such as one in another part of the window, leaves the
    // view alone.
    if (!focus || !content || !content->isAncestorOf(focus))
        return;
    // A control focused as its form is made stands where its column puts it only once laid out.
    for (QQuickItem *at = focus; at && at != m_flickable; at = at->parentItem())
        at->ensurePolished();
    const QRectF box = focus->mapRectToItem(content, QRectF(0, 0, focus->width(), focus->height()));
    const double contentY = m_flickable->property("contentY").toDouble();
    const double wanted = offsetShowing(contentY, m_flickable->height(), m_flickable->property("contentHeight").toDouble(),
                                        box.top(), box.bottom(), m_margin);
    if (wanted != contentY)
        m_flickable->setProperty("contentY", wanted);
}
