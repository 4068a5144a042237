#pragma once

#include "PaletteCommand.h"

#include <QList>

class LabelPrompt;
class MailStore;
class MessageExport;

// The palette's command table, which is also the application's list of keyboard shortcuts: the fixed
// commands in their order, then one per label and one per workspace. Built afresh from the store on
// every call, so titles and the message commands follow the focus; a kept list goes stale.
namespace PaletteCommands {

// Without a focused message id the commands that need a message are left out. The label and export
// commands ask through the given prompts, which the window owns.
QList<PaletteCommand> all(const MailStore &store, LabelPrompt &labelPrompt, MessageExport &messageExport);

} // namespace PaletteCommands
