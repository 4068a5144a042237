#pragma once

#include "DropItem.h"

#include <QJSValue>

#include <functional>

// Drop-down rows written in QML as plain objects:
//   { kind: "action" | "header" | "divider" | "submenu" | "back" (default "action"), title, detail,
//     icon | symbol | flag | provider (an AIProvider raw value) | swatch (a colour, null for none),
//     checked, destructive, enabled (default true), shortcut, action (a function), children }
// Unknown kinds and providers drop the row or glyph rather than guess.
namespace DropItemScript {

// `guard` is asked before a row's function runs: an action chosen after its view went away does
// nothing.
QList<DropItem> rows(const QJSValue &array, const std::function<bool()> &guard);

} // namespace DropItemScript
