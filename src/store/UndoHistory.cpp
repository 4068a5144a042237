/*
 * Keeps a stack of undoable actions; `undoLast` pops the newest, runs it and echoes its title in a
 * toast.
 */
#include "UndoHistory.h"

#include "ToastSlot.h"

UndoHistory::UndoHistory(Outlet outlet) : m_outlet(std::move(outlet)) {}

void UndoHistory::set(QList<UndoAction> entries)
{
    m_entries = std::move(entries);
    m_outlet.changed();
}

void UndoHistory::push(UndoAction action)
{
    m_entries.append(std::move(action));
    m_outlet.changed();
}

void UndoHistory::undoLast()
{
    if (m_entries.isEmpty()) {
        m_outlet.nothingToUndo();
        return;
    }
    // Popped and announced before running, so entries the undo pushes are kept.
    const UndoAction last = m_entries.takeLast();
    m_outlet.changed();
    last.undo();
    m_outlet.toast(u"Undid "_qs + last.title, u"undo"_qs, ToastSlot::undoneSeconds);
}
