#pragma once

#include "MessageSummary.h"

#include <QString>

class MailStore;

// The store timing run ("--perf"): fills the store to 5,000 messages with dated copies of the sample
// mail, times what the main window reads (the list, the sidebar's counts, a conversation, the whole
// window after a click), prints one line per measurement and ends the process with status 0. It runs
// synchronously while the application starts, so nothing else competes with it.
namespace PerfTest {

constexpr int fillTarget = 5'000;

// Never returns.
void run();

// Copy number `j` of a template: 30 minutes older than copy j - 1, every third one unread.
MessageSummary syntheticCopy(const MessageSummary &sample, int j, double now);
// Adds synthetic copies of the store's messages, one change at a time, until it holds `target`.
void fill(MailStore &store, int target = fillTarget);
// One measurement line: the label padded to 28 columns, then the milliseconds per call.
QString line(const QString &label, double milliseconds);

} // namespace PerfTest
