#pragma once

#include <QKeySequence>
#include <QString>

// Shortcuts are written once, in the glyphs menus show (⌘ ⇧ ⌥ ⌃ ⇥ ⌫ and a key), and turned into
// this desktop's keys here: Command becomes Ctrl, Option becomes Alt, Control beside Command adds
// Alt, and Control alone stays Ctrl. A combination the desktop keeps for itself (locking the screen,
// Unicode entry, logging out) gains Shift, or Alt where it has Shift, instead of being lost to it.
class CommandKeys {
public:
    // An empty sequence for an empty or unreadable text.
    static QKeySequence sequence(const QString &glyphs);
    // The desktop's own combinations a window never receives.
    static bool reserved(const QKeySequence &keys);
};
