#pragma once

#include "FolderRole.h"
#include "MailTopic.h"
#include "MessageSummary.h"
#include "SmartBox.h"

#include <array>
#include <optional>

// Whether `box` holds `message`, found in a folder of `role` (`other` when no role is recorded). `topic` is
// the message's topic (none for sent mail); `now` the moment ages are measured from, in seconds since 1970.
// Every box but `waiting` takes mail only from the inbox, archive and all-mail folders. A message may sit in
// several boxes.
bool holds(SmartBox box, const MessageSummary &message, FolderRole role, std::optional<MailTopic> topic, double now);
// The moments after which `holds` may answer otherwise for the message with nothing but the clock moving: its
// sign-in code going stale, its waiting on an answer running out.
std::array<std::optional<double>, 2> boxTurns(const MessageSummary &message);
