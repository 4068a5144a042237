#pragma once

#include "AIProvider.h"
#include "MessageSummary.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class MailStore;

// The AI check run ("--selftest-ai"): on the sample mailbox, in a fresh temporary data root, the AI
// layer answers fixed requests through whichever backend the settings or the switches choose; each
// answer is judged by fixed word-level conditions and printed with its detail, then a summary, and the
// process ends with the number of failed checks (at most 100). One task on the main thread that awaits
// each request in turn.
namespace AITest {

// Starts the run 1.5 s later on the main thread's event loop and returns at once.
void run();

// The switches the run reads besides "--selftest-ai".
struct Switches {
    // "--ai-provider=": the first argument with the prefix, when it names a provider exactly.
    std::optional<AIProvider> provider;
    // "--ai-base=": the first argument with the prefix, its text unchanged (possibly empty).
    std::optional<QString> base;
    // "--ai-quick": end after the suggested replies.
    bool quick = false;
    // "--ai-translate-only": after the replies, the translations and nothing more.
    bool translateOnly = false;
};
Switches switches(const QStringList &arguments);
// The provider and custom address of the switches, as settings changes of the store.
void apply(const Switches &given, MailStore &store);

// "AI: " + provider title + "  ·  guided generation: on|off".
QString headerLine(const MailStore &store);
// The inbox message whose subject holds "Q4", else the first inbox message; none in an empty store.
std::optional<MessageSummary> sample(const MailStore &store);

// "  ✓ " or "  ✗ ", the title, then the detail on the next lines, each indented by six spaces.
QString line(const QString &title, bool ok, const QString &detail);
// Records and prints one check; the detail shows for a pass too.
void check(const QString &title, bool ok, const QString &detail);
int failures();
// The line after the run: "All AI checks passed." or the failure count, after an empty line.
QString summary(int failures);

// "Summary (" + "2.3" + "s)".
QString timed(const QString &head, std::chrono::steady_clock::duration elapsed);
// The sentence of the error being handled.
QString currentError();
// The translation check: every line back, at least three changed, the order number and amount kept.
bool translationKeepsFacts(const QList<std::optional<QString>> &result, const QStringList &source);
// One line per entry, "—" for a missing one.
QString translationDetail(const QList<std::optional<QString>> &result);

// The run's groups from the sample message on, in order; `switches` may end it early.
QCoro::Task<> groups(MailStore &store, MessageSummary sample, Switches given);

// The groups, in run order. Each records its own checks and never throws.
QCoro::Task<> summaryAndSuggestions(MailStore &store, MessageSummary sample);
QCoro::Task<> replies(MailStore &store, MessageSummary sample);
QCoro::Task<> automatedSale(MailStore &store, MessageSummary sample);
QCoro::Task<> translation(MailStore &store);
QCoro::Task<> writing(MailStore &store, MessageSummary sample);
QCoro::Task<> assistantSearch(MailStore &store, MessageSummary sample);
QCoro::Task<> replyRevision(MailStore &store, MessageSummary sample);
QCoro::Task<> importantMail(MailStore &store, MessageSummary sample);
QCoro::Task<> assistantAnswers(MailStore &store, MessageSummary sample);
QCoro::Task<> retrievalLimits(MailStore &store, MessageSummary sample);

} // namespace AITest
