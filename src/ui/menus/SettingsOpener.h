#pragma once

#include <functional>

// Brings up the settings window from anywhere below the application: the application installs how,
// since only it knows the window. Main thread only.
namespace SettingsOpener {

// Replaces the installed way of opening; an empty function uninstalls it.
void setOpener(std::function<void()> opener);

// Runs the installed opener; does nothing while none is installed.
void open();

} // namespace SettingsOpener
