#pragma once

#include "AIProvider.h"
#include "AppSettings.h"
#include "MessageSummary.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <stop_token>

class MailStore;
class MailStoreView;

// The one entry of every AI feature to the model the user chose: hosted services over HTTP with the
// user's key, a local Ollama server, a command-line agent, or the on-device model. Failures are
// AIError, whose description is the sentence to show.
namespace AIService {

// Dispatches on `settings.aiProvider`; the copy taken here is what the whole request uses, so a
// settings change while it waits does not redirect it.
QCoro::Task<QString> complete(QString system, QString prompt, AppSettings settings, bool json,
                              std::stop_token stop = {});
QCoro::Task<QString> complete(QString system, QString prompt, const MailStore &store, bool json);

// Why a message was sent by a machine or to a list, as a lower-case clause for callers' sentences
// ("No reply needed: " + clause + "."); none for mail from a person. Needs no model.
std::optional<QString> automatedReason(const MessageSummary &message, const MailStoreView &store);

// True when the on-device model is chosen and can be used now.
bool usesApple(const AppSettings &settings);

// The backends, with the base and model `complete` gives them.
QCoro::Task<QString> chat(AIProvider provider, QString system, QString prompt, QString base, QString model, bool json);
QCoro::Task<QString> anthropic(QString system, QString prompt, QString model, bool json);
QCoro::Task<QString> ollama(QString system, QString prompt, QString base, QString model, bool json);

} // namespace AIService
