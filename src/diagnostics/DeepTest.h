#pragma once

#include "ComposeRequest.h"
#include "MailboxSelection.h"
#include "MessageSummary.h"
#include "OutgoingMessage.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ComposerModel;
class IMAPClient;
class MailStore;
class QElapsedTimer;
class QJsonObject;
class StoreClock;
struct AIHTTPRequest;

// The deep console test ("--selftest-deep"): on the sample mailbox, in a fresh temporary data root,
// a fixed sequence of check groups prints one line per check, then a summary, and ends the process
// with the number of failed checks (at most 100). Main thread only.
namespace DeepTest {

// Starts the run on the main thread's event loop and returns at once.
void run();

// What every group starts from: the sample mailbox, no workspace in scope, one row per message,
// smart inbox tabs, opening never marks read, the column layout.
void prepare(MailStore &store);

// Records one check. `detail` is worked out only when the check failed, and then once.
void check(const QString &title, bool ok, const std::function<QString()> &detail = {});
// A set-up step that failed: counted and listed like a failed check.
void setupFailed(const QString &title, const QString &detail);
// Puts the store's window state onto one mailbox, with account focus and workspace cleared.
void show(MailStore &store, const MailboxSelection &selection);
// Prints a group or section header line (it begins with a line break).
void header(const QString &text);
// Prints a figure measured on this machine as "  · title: figure". Never a check: the machine's load,
// not the code, decides it; the benchmarks hold the speeds.
void note(const QString &title, const QString &figure);
// The time since `timer` started, as "0.161s".
QString seconds(const QElapsedTimer &timer);
// Waits without blocking the thread: the pauses are the time bounds within which the outbox acts.
QCoro::Task<> sleep(double seconds);
// Tests only: the clock `sleep` waits on (the machine's by default), so a test can move the store's
// clock and the group's pauses together.
void setClockForTesting(std::shared_ptr<StoreClock> clock);

// The summary line after the run, from the counts and the failed titles.
QString summary(int passes, const QStringList &failed);

// The groups built so far, in run order.
void mime();
void imap();
void sorting();
// The summary and translation sections of the sorting group.
void summaryHighlights();
void translationPieces();
// The drop-down section of the sorting group.
void dropdowns();
void search(MailStore &store);
// What the reader page shows and what the sanitiser refuses to let through; the language pill is read
// in the main window's reader.
QCoro::Task<> readerSafety(MailStore &store);
void saving();
// The blocked-domain entry of the saving group's settings, which the palette group leaves blocked.
QString savedBlockedDomain();
void storageUpgrade();
// Mailbox actions on the sample mailbox and the lists and counts the store derives.
void storeActions(MailStore &store);
// What the user's settings do to opening, tabs, unread counts, snoozed mail, All Inboxes, replies and
// the mail kept on the device; every setting ends as the run set it, or at its default.
void settingsEffects(MailStore &store);
// The palette's command table with and without an open message: every command runs on the sample
// mailbox, and the navigation commands open their views. Unblocks every sender it blocked.
void palette(MailStore &store);
// The outbox on the sample accounts: undo send, a refused send, delivery, the sent copy and its effect
// on the message answered, Send and Archive, Send Later and Send Now. Changes the store for good.
QCoro::Task<> outbox(MailStore &store);
// SMTP submission against the loopback SMTP server, and the attachment-reading step of sending.
QCoro::Task<> smtpDelivery();
void addresses();
// The snooze presets at fixed moments in a zone of its own; reads and changes nothing of the store.
void snoozeTimes();
// Setting composers up from requests: replies and drafts, then forwarding, attachments and formatting,
// then sending rules, templates and reopening. The store ends as it began but for the window state.
void composer(MailStore &store);
// A request of `kind` about the message `messageID`, with nothing typed yet.
ComposeRequest composeRequest(ComposeRequest::Kind kind, const std::optional<QString> &messageID = std::nullopt);
// A composer set up for the request as its window would be; nothing registers it.
std::shared_ptr<ComposerModel> composerFor(MailStore &store, const ComposeRequest &request,
                                           const std::optional<OutgoingMessage> &restoring = std::nullopt);
// The second section of composer: gives the forward composer, which the third section uses again.
std::shared_ptr<ComposerModel> composerForwarding(MailStore &store, const MessageSummary &chosen);
// The third section of composer; `reply` is what the reply composer built.
void composerSending(MailStore &store, const MessageSummary &chosen, const std::optional<OutgoingMessage> &reply,
                     const ComposerModel &forward);
// Labels, VIPs, blocking and workspaces, each put back afterwards.
void organising(MailStore &store);
// Which messages form one conversation, and how the list and its day headers write dates.
void threadsAndDates(MailStore &store);
// A read message of the group's own in the INBOX of the account `accountID`, for a conversation check.
MessageSummary threadMessage(const QString &accountID, const QString &id, const QString &messageID,
                             const QString &sender, const QString &subject, double date);
// The disguised attacks and link checks, dropped connections, replies to automatic senders, pictures in
// mail, sender pictures and attachment file names.
void readerSafetyMore(MailStore &store);
// The first section of readerSafetyMore: disguised attacks, harmless markup and which links open.
void readerSafetyWaysIn();
// An account's own picture reaches the picture service in any letter case and the open reader without a
// reload, and leaves with it. Puts the account back as it was.
QCoro::Task<> senderPhotos(MailStore &store);
// One IMAP connection used by several callers at once, against a loopback server that holds back
// every answer.
QCoro::Task<> imapOneAtATime();
// How the AI layer talks to hosted services and what the AI settings do, without a network request;
// then command-line agents' invocations and output, and child processes.
QCoro::Task<> aiProviders();
// The second half of aiProviders: agents and child processes.
QCoro::Task<> aiAgents();
// A built request's body as a JSON object; empty when there is none or it is not an object.
QJsonObject body(const AIHTTPRequest &request);
// Removing a sample account that is picked and shown, and the tiles of the accounts that stay. The
// last group of the run: the account stays removed.
void accounts(MailStore &store);
// One folder operation under the client's operation lock: select, fetch one UID, end. The message as
// text, or "failed".
QCoro::Task<QString> openInFolder(IMAPClient &client, QString folder, quint32 uid);

} // namespace DeepTest
