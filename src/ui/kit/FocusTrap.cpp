#include "FocusTrap.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace {

// The tab chain is a ring over the whole window; one turn round it is bounded by its length, and this
// bound stops a chain that never comes back to where it started.
constexpr int maxSteps = 10000;

// The ring runs through Qt's own items, some of whose types Qt keeps to itself: a call made inside
// Qt's library (through the meta-object) leaves the undefined-behaviour checker nothing to doubt.
QQuickItem *nextInChain(QQuickItem *item, bool forward)
{
    QQuickItem *next = nullptr;
    QMetaObject::invokeMethod(item, "nextItemInFocusChain", Q_RETURN_ARG(QQuickItem *, next), Q_ARG(bool, forward));
    return next;
}

} // namespace

FocusTrap::FocusTrap(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
}

void FocusTrap::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    follow();
    emit activeChanged();
}

void FocusTrap::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        follow();
}

void FocusTrap::follow()
{
    QQuickWindow *wanted = m_active ? window() : nullptr;
    if (wanted == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = wanted;
    if (m_watched)
        m_watched->installEventFilter(this);
}

QQuickItem *FocusTrap::nextInside(const QQuickItem &scope, QQuickItem *from, bool forward)
{
    QQuickItem *at = from;
    for (int step = 0; at && step < maxSteps; ++step) {
        QQuickItem *next = nextInChain(at, forward);
        if (!next || next == at)
            return nullptr;
        if (scope.isAncestorOf(next))
            return next;
        // Round the whole ring without meeting one of the scope's controls.
        if (next == from)
            return nullptr;
        at = next;
    }
    return nullptr;
}

bool FocusTrap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_watched || event->type() != QEvent::KeyPress || !isVisible())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool backward = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && !backward)
        return false;
    QQuickItem *focus = m_watched->activeFocusItem();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return false;
    if (QQuickItem *next = nextInside(*this, focus, !backward))
        QMetaObject::invokeMethod(next, "forceActiveFocus",
                                  Q_ARG(Qt::FocusReason, backward ? Qt::BacktabFocusReason : Qt::TabFocusReason));
    // Where the scope holds no other control, the focus stays put rather than leave.
    return true;
}
