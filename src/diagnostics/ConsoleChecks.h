#pragma once

#include "MailboxSelection.h"

#include <QString>

#include <functional>

class MailStore;

// What the console check runs share: the line of one check, printing it, the exit status and the
// window state a click on a mailbox gives. Main thread only.
namespace ConsoleChecks {

// "  ✓ " and the title, or "  ✗ ", the title, "  — " and the detail; an empty detail keeps the
// separator, so the line then ends in a space.
QString line(const QString &title, bool ok, const QString &detail);
// One line to standard output, flushed at once: a run killed midway still shows every finished line.
void print(const QString &text);
// The process status for a failure count.
int exitStatus(qsizetype failures);
// What a click on a mailbox in the sidebar does: the mail section, no search and no filter, then
// the mailbox. Account focus and workspace stay as they are.
void show(MailStore &store, const MailboxSelection &selection);

// Tests only: where the lines go instead of standard output (nothing restores standard output).
void setOutputForTesting(std::function<void(const QString &)> output);

} // namespace ConsoleChecks
