#pragma once

#include "MailStoreView.h"
#include "MessageSummary.h"
#include "SmartFolder.h"

// Whether a message belongs in a smart folder: all or any of its rules hold; a folder without rules holds
// nothing.
namespace SmartFolderMatcher {

bool matches(const MessageSummary &message, const SmartFolder &folder, const MailStoreView &store);

} // namespace SmartFolderMatcher
