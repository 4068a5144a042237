#pragma once

#include "MailboxSelection.h"

#include <QString>

#include <functional>

class MailStore;

// The deep console test ("--selftest-deep"): on the sample mailbox, in a fresh temporary data root,
// a fixed sequence of check groups prints one line per check, then a summary, and ends the process
// with the number of failed checks (at most 100). Main thread only.
namespace DeepTest {

// Starts the run on the main thread's event loop and returns at once.
void run();

// Records one check. `detail` is worked out only when the check failed, and then once.
void check(const QString &title, bool ok, const std::function<QString()> &detail = {});
// A set-up step that failed: counted and listed like a failed check.
void setupFailed(const QString &title, const QString &detail);
// Puts the store's window state onto one mailbox, with account focus and workspace cleared.
void show(MailStore &store, const MailboxSelection &selection);
// Prints a group or section header line (it begins with a line break).
void header(const QString &text);

// The summary line after the run, from the counts and the failed titles.
QString summary(int passes, const QStringList &failed);

// The groups built so far, in run order.
void mime();
void imap();
// Of its sections, the tabs, sign-in codes, sign-in links and initials are built yet.
void sorting();
// The drop-down section of the sorting group.
void dropdowns();
void search(MailStore &store);
void saving();
void storageUpgrade();
void addresses();
// Which messages form one conversation, and how the list and its day headers write dates.
void threadsAndDates(MailStore &store);
// Of its sections, only the attachment file names are built yet.
void readerSafetyMore();

} // namespace DeepTest
