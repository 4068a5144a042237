#pragma once

#include "TestModes.h"

#include "MessageSummary.h"

#include <QSet>
#include <QString>

#include <functional>

class MailStore;

// The feature check run ("--selftest-features"): on the sample mailbox, in a fresh temporary data
// root, check groups drive the store the way the window would and read its state back, one line
// per check, then a summary; the process ends with the number of failed checks (at most 100).
// Main thread only; the whole run is one block that never waits.
namespace FeatureTest {

// Starts the run on the main thread's event loop and returns at once.
void run();

// What the groups start from: the sample mailbox, no workspace in scope, one row per message, smart
// inbox tabs, opening never marks read, snoozed mail out of the inbox. Gives the sample account ids.
QSet<QString> prepare(MailStore &store);

// Records one check. `detail` is worked out only when the check failed, and then once.
void check(const QString &title, bool ok, const std::function<QString()> &detail = {});
// Prints a group header line.
void header(const QString &text);
// The summary after the run.
QString summary(int passes, int failures);

// The message ids of the list's rows, in list order.
QList<QString> ids(const MailStore &store);
// Shows All Inboxes on the message's own tab and tells whether its row is there.
bool inInbox(MailStore &store, const QString &id);
// The id the message has now: moves give it a new one, so it is found by account and Message-ID; the
// id it was taken with when it is gone.
QString current(const MailStore &store, const MessageSummary &message);

// The groups built so far, in run order.
void sampleMail(const MailStore &store, const QSet<QString> &sampleAccountIDs);
void mailboxes(MailStore &store);
void railAndLayouts(MailStore &store);
void tabs(MailStore &store);
// `target` is the message the action groups work on, as it was when they took it.
// Archive, delete, spam, read state and stars on the target; gives the id the read-state checks used.
QString actions(MailStore &store, const MessageSummary &target);
// Labels, pins, needs-reply, tabs and snooze on the message of `readID`.
void organising(MailStore &store, const QString &readID);
// VIPs and blocking of the target's sender.
void senders(MailStore &store, const MessageSummary &target, const QString &readID);
void listTools(MailStore &store, const MessageSummary &target);
void workspaces(MailStore &store, const QSet<QString> &sampleAccountIDs);
// Replies, forwards and new messages about the target in composer models, quoting, suggestions and
// Send Later. False when the target is gone, which ends the run.
bool writing(MailStore &store, const MessageSummary &target);
// A sample draft reopened in a composer model and saved twice.
void drafts(MailStore &store, const QSet<QString> &sampleAccountIDs);
// The first half of "Everything else": the code scan, the rail, contacts, mark-all-read and undo on an empty stack.
void codesAndRail(MailStore &store);
// The second half of "Everything else": drag limits, reader room and the sidebar as the window width changes.
void windowWidths(MailStore &store);
// Made-up new mail through the store's arrival handling, read back from the notch's record.
void newMail(MailStore &store);
// The last group: one message in the Inbox and the archive folder of one account.
void copies(MailStore &store);

} // namespace FeatureTest
