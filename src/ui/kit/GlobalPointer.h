#pragma once

// Whether a mouse button is held anywhere on the screen, in another application's window too.
// Qt sees only the presses in its own windows; this asks the window system, where it can.
namespace GlobalPointer {

// False where the window system cannot be asked (offscreen, Wayland).
bool buttonHeld();

} // namespace GlobalPointer
