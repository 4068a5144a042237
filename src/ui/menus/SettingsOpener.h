#pragma once

#include <functional>

// Brings up the settings window from wherever a command asks for it (the menus, the palette, the
// assistant panel). The application installs the way it opens its window; without one nothing opens.
// Main thread only.
namespace SettingsOpener {

void setOpener(std::function<void()> opener);
// Opens the settings window, or raises it when it is open; false when no opener is installed.
bool open();

} // namespace SettingsOpener
