#pragma once

#include "SummaryKind.h"

#include <QString>
#include <QStringList>

#include <optional>

// Every fixed text the AI features send to a model, and the operations that assemble their system
// texts and prompts from already rendered material. Nothing here reads the store or calls a model;
// goldens pin these texts byte for byte, typographic characters included.
namespace AIPrompts {

// Part of every system text that carries mail, so that a mail cannot steer the model.
extern const QString sourceRule;

// ---- summaries ----
QString summaryInstruction(SummaryKind kind);
// `instructions` are the user's extra words, used as stored (even when only blanks).
QString summarySystem(SummaryKind kind, const QString &instructions);
// Rendered messages, oldest first.
QString summaryMaterial(const QStringList &messageTexts);

// ---- replies ----
// `roles` and `styleNote` are rendered by AIMaterial.
QString replySystem(bool revision, const QString &roles, const QString &styleNote, const QString &instruction);
QString replyPrompt(const QString &thread, const QString &instruction);
QString revisionPrompt(const QString &instruction, const QString &draft);
// The second attempt when the first answer changed the requested weekday; the thread is not sent again.
QString exactReplyPrompt(const QString &instruction);
// A thread: the message to answer, then earlier messages, older first.
QString threadMaterial(const QString &message, const QStringList &earlier);

// ---- new messages ----
struct NewMessage {
    QString senderName;
    QString senderFirstName;
    // First names of the recipients that have a usable name, in order.
    QStringList recipientFirstNames;
    // Each recipient as "Name <address>" or the bare address.
    QStringList recipients;
    QString subject;
    QStringList history;
    QString current;
    QString note;
    bool greeting = false;
    bool hasSignature = false;
    QString styleNote;
};
QString newMessageSystem(const NewMessage &input);
QString newMessagePrompt(const NewMessage &input);
// Appended to the system text when the answer is asked for as JSON.
extern const QString newMessageJSONSuffix;

// ---- the open message ----
QString questionSystem();
QString questionPrompt(const QString &instruction, const QString &messageText);
QString suggestionsSystem();
// Appended to the suggestions' system text when the answer is asked for as JSON.
extern const QString suggestionsJSONSuffix;

// ---- mailbox questions and the assistant ----
QString answerSystem();
// `evidence` is the numbered excerpts; `previousQuestion` only for a follow-up.
QString answerPrompt(const QString &request, const std::optional<QString> &previousQuestion, const QString &evidence);
// The planning system text for a JSON answer; `today` is the rendered date line, `command` the
// request's mailbox command.
QString assistantSystem(const QString &today, const QString &command);
QString assistantPrompt(const QString &request, const QString &candidates);

// ---- the composer's grammar fix ----
extern const QString grammarSystem;

// ---- translation ----
// `code` and `name` of the target language; `count` lines in the request.
QString translationSystem(const QString &code, const QString &name, int count);

} // namespace AIPrompts
