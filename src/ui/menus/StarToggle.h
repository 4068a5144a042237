#pragma once

class MailStore;

// The star command of the menus and the palette: one decision over the action targets.
namespace StarToggle {

// Unstars the action targets (never widened to conversations) when every one names a starred message,
// else stars them all; undoable.
void toggle(MailStore &store);

} // namespace StarToggle
