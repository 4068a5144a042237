#pragma once

// Whether the desktop blends translucent windows over what lies behind them. An X11 desktop without
// a compositing manager draws a window's transparent pixels black, so a window that would show a
// shadow in a transparent margin must do without the margin there.
namespace WindowCompositing {

// On X11, whether a compositing manager owns the screen's _NET_WM_CM_S<n> selection; true on the
// other platforms (Wayland always composites; offscreen pictures blend themselves).
bool active();

} // namespace WindowCompositing
