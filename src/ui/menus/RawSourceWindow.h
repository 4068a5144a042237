#pragma once

#include "Palette.h"

#include <QString>

#include <functional>
#include <optional>

class MailStore;
class QQmlEngine;
class QQuickWindow;

// The "Show Raw Source" command: a plain window with a message's source, monospaced, selectable and
// read-only. Every call opens a window of its own, also for a source already shown; a window lives
// until the user closes it. Main thread only.
namespace RawSourceWindow {

// Where the windows are made (the engine must import Wren.Menus) and the colours they take when
// they open; set once by the application. Without an engine nothing opens. Setting another engine,
// or none, closes the windows made in the one before.
void setEngine(QQmlEngine *engine, std::function<Palette()> palette);

// Opens a window on the focused message's source, or says in a toast that there is none at hand. A
// source only the server has is fetched first; its window opens when it arrives.
void show(MailStore &store);
// The same for the message `id`. Gives the window, or null when none opened (yet).
QQuickWindow *showMessage(MailStore &store, const std::optional<QString> &id);

} // namespace RawSourceWindow
