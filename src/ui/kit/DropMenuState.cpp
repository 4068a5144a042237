#include "DropMenuState.h"

#include "DropItemScript.h"
#include "DropMenu.h"

#include <QPointer>

void DropMenuState::setItems(const QJSValue &items)
{
    m_items = items;
    emit changed();
}

bool DropMenuState::open(QQuickItem *label)
{
    const QPointer<DropMenuState> self(this);
    const auto rows = [&] {
        if (!m_items.isCallable())
            return QList<DropItem>();
        return DropItemScript::rows(QJSValue(m_items).call(), [self] { return !self.isNull(); });
    };
    const DropPlacement::Alignment alignment = m_alignment == u"leading"   ? DropPlacement::Alignment::leading
                                               : m_alignment == u"trailing" ? DropPlacement::Alignment::trailing
                                                                            : DropPlacement::Alignment::automatic;
    return DropMenu::open(label, rows, m_minWidth, m_matchWidth, alignment);
}
