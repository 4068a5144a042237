/*
 * Keeps a QML menu's settings and opens it through DropMenu, remembering the label it is shown at
 * so refresh can reopen it there.
 */
#include "DropMenuState.h"

#include "DropItemScript.h"
#include "DropMenu.h"


void DropMenuState::setItems(const QJSValue &items)
{
    m_items = items;
    emit changed();
}

bool DropMenuState::open(QQuickItem *label)
{
    const QPointer<DropMenuState> self(this);
    // rows is a lambda, so items is called only inside DropMenu::open. Its guard holds a QPointer,
    // so an action chosen after this object is gone does nothing.
    const auto rows = [&] {
        if (!m_items.isCallable())
            return QList<DropItem>();
        return DropItemScript::rows(QJSValue(m_items).call(), [self] { return !self.isNull(); });
    };
    const DropPlacement::Alignment alignment = m_alignment == u"leading"   ? DropPlacement::Alignment::leading
                                               : m_alignment == u"trailing" ? DropPlacement::Alignment::trailing
                                                                            : DropPlacement::Alignment::automatic;
    // Each opening gets a new number. If opening 2 replaces opening 1 and 1's close handler runs
    // afterwards, 1 differs from 2 and m_shownAt stays on the new label.
    const int opening = ++m_openings;
    const auto closed = [self, opening] {
        if (self && self->m_openings == opening)
            self->m_shownAt = nullptr;
    };
    const bool opened = DropMenu::open(label, rows, m_minWidth, m_matchWidth, alignment, closed);
    if (opened)
        m_shownAt = label;
    return opened;
}

bool DropMenuState::refresh()
{
    // m_shownAt is a QPointer, so a label destroyed meanwhile reads as null and refresh returns
    // false.
    return m_shownAt && open(m_shownAt);
}
