#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Shortcuts are written once, in the glyphs menus show (⌘ ⇧ ⌥ ⌃ ⇥ ⌫ ↩ and a key), and turned into
// this desktop's keys here by one rule: Command becomes Ctrl, Option becomes Alt, Control beside
// Command adds Alt, Control alone stays Ctrl, and Shift stays Shift. The one exception is a
// combination the desktop keeps for itself (locking the screen, logging out): it gains Shift instead
// of being lost to it.
// Views show the keys the shortcuts listen for through text().
class CommandKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // An empty sequence for an empty or unreadable text.
    static QKeySequence sequence(const QString &glyphs);
    // The desktop's own combinations a window never receives.
    static bool reserved(const QKeySequence &keys);
    // A view text with each shortcut in it written as this desktop writes keys: "Check for Mail
    // (⇧⌘N)" reads "Check for Mail (Ctrl+Shift+N)". Glyphs that make no shortcut stay as they are.
    Q_INVOKABLE static QString text(const QString &written);
};
