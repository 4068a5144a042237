#pragma once

#include <QString>

#include <functional>

// An action that can be taken back; the undo toast names it by `title`. No equality: every change of
// the undo stack announces.
struct UndoAction {
    QString title;
    std::function<void()> undo;
};
