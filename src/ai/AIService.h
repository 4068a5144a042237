#pragma once

#include "AIAnswerText.h"
#include "AIProvider.h"
#include "AppSettings.h"
#include "AssistantUndo.h"
#include "MailAddress.h"
#include "MessageSummary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>

class MailStore;
class MailStoreView;

// The one entry of every AI feature to the model the user chose: hosted services over HTTP with the
// user's key, a local Ollama server, a command-line agent, or the on-device model. Failures are
// AIError, whose description is the sentence to show; a stop request ends a feature with AICancelled.
namespace AIService {

// What a typed instruction about the open message gave: text for the reply's body, or a short answer
// to the reader that never goes into a message.
struct ReplyAssistance {
    enum class Kind { reply, answer };
    Kind kind = Kind::reply;
    QString text;
};

// One visible line of an assistant answer.
struct AssistantStep {
    QUuid id = QUuid::createUuid();
    // A name of the icon set.
    QString icon;
    QString text;
    QString detail;
    // Set when the step changed the mailbox: the panel offers Undo, which takes back this step's own
    // change and nothing else.
    std::optional<AssistantUndo> undo;

    bool operator==(const AssistantStep &) const = default;
};

// A message the user may open in a composer.
struct AssistantDraft {
    QString to;
    QString subject;
    QString body;

    bool operator==(const AssistantDraft &) const = default;
};

// The whole result of one assistant request.
struct AssistantAnswer {
    QList<AssistantStep> steps;
    // The sentence or two shown as the answer.
    QString reply;
    std::optional<AssistantDraft> draft;
    // The messages listed under the answer, in order.
    QStringList foundIDs;
    // The words searched for, when the answer is a search result.
    std::optional<QString> searchQuery;
    // A short reason shown beside a listed message.
    QHash<QString, QString> foundReasons;
};

// Dispatches on `settings.aiProvider`; the copy taken here is what the whole request uses, so a
// settings change while it waits does not redirect it. Never gives empty text: every backend turns an
// empty answer into AIError::empty().
QCoro::Task<QString> complete(QString system, QString prompt, AppSettings settings, bool json,
                              std::stop_token stop = {});
QCoro::Task<QString> complete(QString system, QString prompt, const MailStore &store, bool json,
                              std::stop_token stop = {});

// Why a message was sent by a machine or to a list, as a lower-case clause for callers' sentences
// ("No reply needed: " + clause + "."); none for mail from a person. Needs no model.
std::optional<QString> automatedReason(const MessageSummary &message, const MailStoreView &store);

// None when the on-device model can be used now, else the sentence that says why not.
std::optional<QString> appleAvailability();
// True when the on-device model is chosen, whether or not it can be used now: requests are then sized
// for its small context.
bool onDevice(const AppSettings &settings);
// True when the on-device model is chosen and can be used now.
bool usesApple(const AppSettings &settings);
// True when the chosen AI cannot run on this computer at all (the on-device model where there is
// none): views then ask for a choice instead of naming it, and leave the stored choice as it is.
bool choiceUnavailable(const AppSettings &settings);

// One summary of a conversation in the user's summary style; `messages` may come in any order.
QCoro::Task<QString> summarize(QList<MessageSummary> messages, MailStore &store, std::stop_token stop = {});

// A new reply to `message` following `instruction`, or a revision of `current` when it holds text.
QCoro::Task<QString> draftReply(MessageSummary message, QString instruction, MailStore &store, QString current,
                                std::stop_token stop = {});

// A new message (subject and body) from the user's short note. `accountID` is the sending account
// when chosen; with `hasSignature` the body ends without a sign-off, the signature follows it.
QCoro::Task<AIAnswerText::Draft> draftNew(QString note, MailStore &store, QString current, QList<MailAddress> to,
                                          QString subject, std::optional<QString> accountID, bool hasSignature,
                                          std::stop_token stop = {});

// Routes an instruction typed about the open message to an answer or a reply draft.
QCoro::Task<ReplyAssistance> assistWithReply(MessageSummary message, QString instruction, MailStore &store,
                                             QString current, std::stop_token stop = {});

// Up to three short replies to paste; none for automated mail.
QCoro::Task<QStringList> suggestReplies(MessageSummary message, MailStore &store, std::stop_token stop = {});

// The message of the conversation a reply answers: the message itself unless the user sent it.
MessageSummary replySource(const MessageSummary &message, const MailStore &store);

// Answers a question about the user's mail from stored mail: a count without a model, else the open
// message and its conversation or the most relevant messages as evidence. `previousQuestion` and
// `previousSources` are the panel's previous turn, used when the request follows it up.
QCoro::Task<AssistantAnswer> answer(QString request, MailStore &store, std::optional<QString> accountID,
                                    std::optional<QString> previousQuestion, QStringList previousSources,
                                    std::optional<MessageSummary> openMessage, std::stop_token stop = {});

// The assistant panel's agent: priority questions and searches from local mail, mailbox commands
// planned by the model and run as ordinary store actions with one undo entry each, questions through
// `answer`.
QCoro::Task<AssistantAnswer> assistant(QString request, MailStore &store, std::optional<QString> accountID,
                                       std::optional<QString> previousQuestion, QStringList previousSources,
                                       std::optional<MessageSummary> openMessage, std::stop_token stop = {});

// The backends, with the base and model `complete` gives them.
QCoro::Task<QString> chat(AIProvider provider, QString system, QString prompt, QString base, QString model, bool json,
                          std::stop_token stop = {});
QCoro::Task<QString> anthropic(QString system, QString prompt, QString model, bool json, std::stop_token stop = {});
QCoro::Task<QString> ollama(QString system, QString prompt, QString base, QString model, bool json,
                            std::stop_token stop = {});

} // namespace AIService
