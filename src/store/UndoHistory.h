#pragma once

#include "UndoAction.h"

#include <QList>
#include <QString>

#include <functional>

// The mailbox actions that can still be taken back, newest last, and taking back the newest.
//
// Invariants:
// - every assignment, push and pop tells `changed`, equal or not: entries have no identity of their own
//   (the assistant tells its entries apart by the function each wraps);
// - an entry leaves the history before its undo runs, so what the undo itself pushes stays;
// - an undo that ran is echoed with its title; with no entry nothing changes and only the "nothing to
//   undo" toast shows.
class UndoHistory {
public:
    // What the history reaches outside itself; the store implements it.
    struct Outlet {
        std::function<void()> changed;
        std::function<void(const QString &message, const QString &icon, double seconds)> toast;
        // The toast of an undo that finds nothing to take back, shared with the assistant's Undo.
        std::function<void()> nothingToUndo;
    };

    explicit UndoHistory(Outlet outlet);
    UndoHistory(const UndoHistory &) = delete;
    UndoHistory &operator=(const UndoHistory &) = delete;

    const QList<UndoAction> &entries() const { return m_entries; }
    void set(QList<UndoAction> entries);
    void push(UndoAction action);
    // Takes the newest entry off and runs it, echoing its title.
    void undoLast();

private:
    Outlet m_outlet;
    QList<UndoAction> m_entries;
};
