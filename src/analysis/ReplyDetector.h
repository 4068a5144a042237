#pragma once

#include "InboxCategory.h"
#include "MailAddress.h"

#include <QStringView>

// Whether a new message waits for the user's answer: a primary message addressed to the user that asks
// something, from a sender that can receive replies.
namespace ReplyDetector {

bool needsReply(const MailAddress &from, QStringView subject, QStringView text, InboxCategory category, bool toMe);

} // namespace ReplyDetector
