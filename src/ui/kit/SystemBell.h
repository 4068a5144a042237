#pragma once

// The desktop's beep for a refused entry: the X11 bell, and nothing where there is no X11 display.
namespace SystemBell {

void ring();

} // namespace SystemBell
