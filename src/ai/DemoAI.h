#pragma once

#include "MessageSummary.h"

#include <QList>
#include <QString>

// Canned texts that stand in for the model on the built-in sample mailbox when the on-device model is
// chosen but cannot run, so that summaries and reply drafts can still be shown there. No model, no
// network, no state.
namespace DemoAI {

// Chosen by the start of the message's subject; `thread` is not read.
QString summary(const MessageSummary &message, const QList<MessageSummary> &thread);
// A reply signed with `me`, accepting or declining by the words of the instruction.
QString reply(const MessageSummary &message, const QString &instruction, const QString &me);

} // namespace DemoAI
