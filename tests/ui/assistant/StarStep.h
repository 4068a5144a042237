#pragma once

#include "AIService.h"

// What a fake assistant plan does to show a step with Undo: stars the message through the store's
// undoable action and reports the step that owns that undo entry.
AIService::AssistantStep starStep(MailStore &store, const QString &id);
