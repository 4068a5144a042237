#include "CommandKeys.h"

#include <array>

namespace {

constexpr QChar command = u'\u2318';
constexpr QChar shift = u'\u21e7';
constexpr QChar option = u'\u2325';
constexpr QChar control = u'\u2303';
constexpr QChar tab = u'\u21e5';
constexpr QChar backspace = u'\u232b';
constexpr QChar returnKey = u'\u21a9';

// The desktop takes these before any window sees them (GNOME, KDE Plasma, Xfce). Of the app's own
// shortcuts only Label (⌃⌘L) meets one: Ctrl+Alt+L locks the screen. The input method's Ctrl+Shift+U
// acts only inside a text field, so Mark as Read keeps the plain mapping.
const std::array reservedKeys{
    QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_L),         // lock the screen
    QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_T),         // a terminal
    QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D),         // show the desktop
    QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Delete),    // log out
    QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Backspace), // end the X session
    QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Tab),       // switch system controls
    QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Escape),    // kill a window
};

} // namespace

QKeySequence CommandKeys::sequence(const QString &glyphs)
{
    if (glyphs.isEmpty())
        return {};
    Qt::KeyboardModifiers modifiers;
    bool hasCommand = false;
    bool hasControl = false;
    const QChar last = glyphs.back();
    for (const QChar glyph : QStringView(glyphs).chopped(1)) {
        if (glyph == command)
            hasCommand = true;
        else if (glyph == control)
            hasControl = true;
        else if (glyph == shift)
            modifiers |= Qt::ShiftModifier;
        else if (glyph == option)
            modifiers |= Qt::AltModifier;
        else
            return {};
    }
    if (hasCommand || hasControl)
        modifiers |= Qt::ControlModifier;
    if (hasCommand && hasControl)
        modifiers |= Qt::AltModifier;

    Qt::Key key;
    if (last == tab)
        key = Qt::Key_Tab;
    else if (last == returnKey)
        key = Qt::Key_Return;
    else if (last == backspace)
        key = Qt::Key_Backspace;
    // Printable ASCII keys have their character's code in Qt (letters as capitals).
    else if (last.unicode() > 0x20 && last.unicode() < 0x7f)
        key = Qt::Key(last.toUpper().unicode());
    else
        return {};
    // Shift with Tab is what keyboards send as Backtab.
    if (key == Qt::Key_Tab && modifiers.testFlag(Qt::ShiftModifier))
        key = Qt::Key_Backtab;
    QKeySequence keys(QKeyCombination(modifiers, key));
    // Every combination the desktop keeps is Ctrl+Alt without Shift: Shift frees it.
    if (reserved(keys))
        keys = QKeySequence(QKeyCombination(modifiers | Qt::ShiftModifier, key));
    return keys;
}

bool CommandKeys::reserved(const QKeySequence &keys)
{
    if (keys.count() != 1)
        return false;
    for (const QKeyCombination taken : reservedKeys) {
        if (keys[0] == taken)
            return true;
    }
    return false;
}

QString CommandKeys::text(const QString &written)
{
    const auto modifier = [](QChar c) { return c == command || c == shift || c == option || c == control; };
    QString result;
    qsizetype i = 0;
    while (i < written.size()) {
        // A run of modifier glyphs and the key after it.
        qsizetype key = i;
        while (key < written.size() && modifier(written[key]))
            ++key;
        if (key > i && key < written.size()) {
            if (const QKeySequence keys = sequence(written.mid(i, key - i + 1)); !keys.isEmpty()) {
                // Backtab is what Shift+Tab arrives as; people know the key as Tab.
                QKeyCombination combination = keys[0];
                if (combination.key() == Qt::Key_Backtab)
                    combination = QKeyCombination(combination.keyboardModifiers(), Qt::Key_Tab);
                result += QKeySequence(combination).toString(QKeySequence::NativeText);
                i = key + 1;
                continue;
            }
        }
        result += written[i];
        ++i;
    }
    return result;
}
