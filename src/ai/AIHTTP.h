#pragma once

#include "AIHTTPRequest.h"
#include "AIProvider.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>

// The HTTP side of the AI layer: building the requests of the chat-completions, Anthropic messages,
// Ollama chat and model-list interfaces, sending them, reading their answers and turning failures
// into sentences. Everything but `send` and `listModels` is pure.
namespace AIHTTP {

// The date Anthropic's interface is pinned to; its answers' shape is read for this version.
inline constexpr char anthropicVersion[] = "2026-10-21";

// Time-outs: models write long answers; a model list is small.
inline constexpr int chatTimeoutMs = 120'000;
inline constexpr int anthropicTimeoutMs = 180'000;
inline constexpr int ollamaTimeoutMs = 180'000;
inline constexpr int listTimeoutMs = 20'000;
// A chat answer or a model list is at most a few megabytes; past this a service is not answering.
inline constexpr qint64 maxAnswerBytes = 16 * 1024 * 1024;

// The fixed base of a hosted provider (OpenAI, Gemini, Grok: their chat-completions base; Anthropic:
// its API host). Empty for every other provider.
QString base(AIProvider provider);
// Tests point a fixed base at a loopback server; an empty text restores the real one.
void setBaseForTesting(AIProvider provider, const QString &base);

// The name used in sentences: the provider's title, "Claude" for Anthropic, and for Custom AI the
// host of its address or "The AI".
QString serviceName(AIProvider provider, const QString &customBase);

// A key travels only over https, or over http to this machine.
bool sendsKeySafely(const QUrl &url);

// Throws AIError::http("The API address isn't valid.") for an unusable base, and refuses to send a
// key in the clear to another host.
AIHTTPRequest chatRequest(const QString &base, const std::optional<QString> &key, const QString &model,
                          const QString &system, const QString &prompt, bool json);
AIHTTPRequest anthropicRequest(const QString &key, const QString &model, const QString &system,
                               const QString &prompt);
// Throws AIError::http("The Ollama address isn't valid.").
AIHTTPRequest ollamaRequest(const QString &base, const QString &model, const QString &system,
                            const QString &prompt, bool json);
AIHTTPRequest modelListRequest(AIProvider provider, const QString &base, const std::optional<QString> &key);

// What came back: the body and the HTTP status. The status is 0 for an answer that was not HTTP.
struct Answer {
    QByteArray body;
    int status = 0;
};
// Every status is an answer; transport failures throw AIError::http with the service's sentence. A stop
// request aborts the transfer in flight and throws AICancelled.
QCoro::Task<Answer> send(AIHTTPRequest request, QString service, std::stop_token stop = {});
// The raw transfer: transport failures throw AIError::http with "Couldn't reach …" sentences, and
// the caller turns them into its own when it speaks differently (Ollama).
QCoro::Task<Answer> transfer(AIHTTPRequest request, QString service, std::stop_token stop = {});

// Answer texts, trimmed; AIError::empty when there is none, AIError::http for a refusal.
QString chatText(const QByteArray &body);
QString anthropicText(const QByteArray &body);
// The Ollama chat answer's text, trimmed; none when the body is not JSON; empty when it holds no text.
std::optional<QString> ollamaText(const QByteArray &body);
// The sentence for a failed status, with up to 300 characters of the service's own message.
QString errorText(const QByteArray &body, int status, const QString &service);

QCoro::Task<QStringList> listModels(AIProvider provider, QString base, std::optional<QString> key);
// The text models of a model list, without repeats, newest-numbered first.
QStringList modelIDs(const QByteArray &body, AIProvider provider);
// The current model when the list still holds it, else a stable model by the provider's preference.
QString pick(const QString &current, const QStringList &models, AIProvider provider);

} // namespace AIHTTP
