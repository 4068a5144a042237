/*
 * Builds and sends the HTTP requests of the web AI services and reads their answers. The builders
 * (chatRequest for chat-completions services and custom addresses, plus anthropicRequest,
 * ollamaRequest and modelListRequest) turn settings into an AIHTTPRequest of URL, headers, body
 * and time-out. They throw AIError when an address is unusable or a key would go over plain http.
 * transfer sends one such request through the stateless network manager with caching off, and
 * returns the raw body and status or throws. chatText, anthropicText, ollamaText and errorText
 * turn a body into the answer or the sentence shown, while listModels, modelIDs and pick do the
 * same for model lists.
 */
#include "AIHTTP.h"

#include "AICancelled.h"
#include "AIError.h"
#include "BoundedReply.h"
#include "Graphemes.h"
#include "LaterDeleter.h"
#include "NaturalOrder.h"
#include "StatelessNetwork.h"
#include "UnicodeText.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace {

// Holds the addresses set by setBaseForTesting, which base consults before its built-in ones; a
// function-local static, so the table exists at first use.
QHash<AIProvider, QString> &testBases()
{
    static QHash<AIProvider, QString> bases;
    return bases;
}

// Trims "/" and spaces only: a newline in a typed address stays and makes it invalid.
QString trimSlashesAndSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u'/' || text[start] == u' '))
        ++start;
    while (end > start && (text[end - 1] == u'/' || text[end - 1] == u' '))
        --end;
    return text.mid(start, end - start);
}

QUrl joined(const QString &base, const char *path)
{
    // StrictMode makes QUrl report malformed text as invalid instead of correcting it, so the
    // callers' validity checks judge the address as typed.
    return QUrl(trimSlashesAndSpaces(base) + QLatin1String(path), QUrl::StrictMode);
}

bool hasHost(const QUrl &url)
{
    // QUrl can hold relative or path-only text as valid, so validity alone does not prove there is
    // a server to reach.
    return url.isValid() && !url.host().isEmpty();
}

void refuseClearKey(const QUrl &url, bool withKey)
{
    // Checks only when a key is sent; without one, plain http to any host passes. The sentence
    // names the host so the user sees which address to change.
    if (withKey && !AIHTTP::sendsKeySafely(url))
        throw AIError::http(u"Your API key would travel unencrypted to "_qs + url.host()
                            + u". Use an https address in Settings → AI."_qs);
}

QJsonObject message(const QString &role, const QString &content)
{
    return QJsonObject{{u"role"_qs, role}, {u"content"_qs, content}};
}

QJsonArray chatMessages(const QString &system, const QString &prompt)
{
    // The system text goes first as its own message, followed by the single user prompt; there is
    // no earlier conversation.
    return QJsonArray{message(u"system"_qs, system), message(u"user"_qs, prompt)};
}

QByteArray encode(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonValue parsed(const QByteArray &body)
{
    // Returns an object or an array, and a null value for anything else, including a body that
    // fails to parse. Callers chain value(), at() and toObject() on the result, so a bad body ends
    // as empty text rather than a crash.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue();
}

QString serviceMessage(const QByteArray &body)
{
    // Reads a service's own message from these shapes, in order: an array whose first element has
    // error.message, an object with error.message, an object whose error is a string, or a
    // top-level message. Anything else gives an empty string.
    const QJsonValue top = parsed(body);
    if (top.isArray())
        return top.toArray().at(0).toObject().value(u"error"_qs).toObject().value(u"message"_qs).toString();
    const QJsonObject object = top.toObject();
    const QJsonValue error = object.value(u"error"_qs);
    if (error.isObject())
        return error.toObject().value(u"message"_qs).toString();
    if (error.isString())
        return error.toString();
    return object.value(u"message"_qs).toString();
}

// Words of model names that are not text models (embeddings, speech, images, search tools).
const QStringList &notTextWords()
{
    // modelIDs matches these as substrings of the lower-cased model ID for the services it
    // filters. One match anywhere drops the model, so "text-embedding-3-small" is dropped by
    // "embed".
    static const QStringList words{u"embed"_qs,      u"whisper"_qs,    u"tts"_qs,        u"dall-e"_qs,   u"image"_qs,
                                   u"audio"_qs,      u"realtime"_qs,   u"moderation"_qs, u"transcribe"_qs,
                                   u"search"_qs,     u"computer-use"_qs, u"imagen"_qs,   u"veo"_qs,      u"aqa"_qs,
                                   u"babbage"_qs,    u"davinci"_qs,    u"sora"_qs,       u"lyria"_qs};
    return words;
}

QStringList preferredFragments(AIProvider provider)
{
    // pick tries these in order, each over the whole stable list, so a model holding an earlier
    // fragment wins over any holding only a later one. Providers with none fall back to the first
    // stable model.
    switch (provider) {
    case AIProvider::openAI:
        return {u"mini"_qs, u"gpt"_qs};
    case AIProvider::anthropic:
        return {u"opus"_qs, u"sonnet"_qs};
    case AIProvider::gemini:
        return {u"flash"_qs, u"pro"_qs};
    case AIProvider::grok:
        return {u"grok"_qs};
    default:
        return {};
    }
}

} // namespace

QString AIHTTP::base(AIProvider provider)
{
    // A base set for tests takes precedence over the built-in address; every provider without a
    // built-in case gets an empty string.
    if (const auto found = testBases().constFind(provider); found != testBases().cend())
        return *found;
    switch (provider) {
    case AIProvider::openAI:
        return u"https://api.openai.com/v1"_qs;
    case AIProvider::gemini:
        return u"https://generativelanguage.googleapis.com/v1beta/openai"_qs;
    case AIProvider::grok:
        return u"https://api.x.ai/v1"_qs;
    case AIProvider::anthropic:
        return u"https://api.anthropic.com"_qs;
    default:
        return QString();
    }
}

void AIHTTP::setBaseForTesting(AIProvider provider, const QString &chosen)
{
    // An empty address clears the override, so a test restores the built-in base by passing an
    // empty string.
    if (chosen.isEmpty())
        testBases().remove(provider);
    else
        testBases().insert(provider, chosen);
}

QString AIHTTP::serviceName(AIProvider provider, const QString &customBase)
{
    if (provider == AIProvider::anthropic)
        return u"Claude"_qs;
    if (provider != AIProvider::custom)
        return title(provider);
    // For a custom provider the host part of the typed address becomes the name shown in errors;
    // an address without a valid host falls back to a generic name.
    const QUrl url(customBase, QUrl::StrictMode);
    return hasHost(url) ? url.host() : u"The AI"_qs;
}

bool AIHTTP::sendsKeySafely(const QUrl &url)
{
    // Returns true for https, and for plain http only when the host is localhost, a name under
    // .localhost, or a literal loopback IP address. Any other scheme returns false. QHostAddress
    // parses only literals, so a host name that merely resolves to loopback is refused.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host().toLower();
    if (host == u"localhost" || host.endsWith(u".localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

AIHTTPRequest AIHTTP::chatRequest(const QString &base, const std::optional<QString> &key, const QString &model,
                                  const QString &system, const QString &prompt, bool json)
{
    AIHTTPRequest request;
    // Only /chat/completions is appended, so the base must already carry the API's version path,
    // as the built-in bases do.
    request.url = joined(base, "/chat/completions");
    const QString scheme = request.url.scheme().toLower();
    // The address is checked before the key, so text with no scheme or host gives the address
    // sentence rather than the key warning.
    if (!hasHost(request.url) || (scheme != u"https" && scheme != u"http"))
        throw AIError::http(u"The API address isn't valid."_qs);
    // An empty key counts as no key: no Authorization header is sent, and plain http to any host
    // is then allowed.
    const bool withKey = key && !key->isEmpty();
    refuseClearKey(request.url, withKey);
    request.timeoutMs = chatTimeoutMs;
    if (withKey)
        request.headers.emplaceBack("Authorization", "Bearer " + key->toUtf8());
    request.headers.emplaceBack("Content-Type", "application/json");
    QJsonObject body{{u"model"_qs, model}, {u"messages"_qs, chatMessages(system, prompt)}};
    // Only the request gains the response_format field; the prompt text itself is unchanged.
    if (json)
        body.insert(u"response_format"_qs, QJsonObject{{u"type"_qs, u"json_object"_qs}});
    request.body = encode(body);
    return request;
}

AIHTTPRequest AIHTTP::anthropicRequest(const QString &key, const QString &model, const QString &system,
                                       const QString &prompt)
{
    AIHTTPRequest request;
    request.url = joined(base(AIProvider::anthropic), "/v1/messages");
    // The built-in https base always passes this check; only a test base with plain http to a
    // non-loopback host is refused.
    refuseClearKey(request.url, true);
    request.timeoutMs = anthropicTimeoutMs;
    request.headers.emplaceBack("x-api-key", key.toUtf8());
    request.headers.emplaceBack("anthropic-version", anthropicVersion);
    request.headers.emplaceBack("content-type", "application/json");
    // Here the system text goes in its own top-level field, and messages holds only the user
    // prompt.
    request.body = encode(QJsonObject{{u"model"_qs, model},
                                      {u"max_tokens"_qs, 8000},
                                      {u"system"_qs, system},
                                      {u"messages"_qs, QJsonArray{message(u"user"_qs, prompt)}}});
    return request;
}

AIHTTPRequest AIHTTP::ollamaRequest(const QString &base, const QString &model, const QString &system,
                                    const QString &prompt, bool json)
{
    AIHTTPRequest request;
    request.url = joined(base, "/api/chat");
    // Only validity is checked, with no host or scheme test, and no key check because Ollama
    // requests carry no key.
    if (!request.url.isValid())
        throw AIError::http(u"The Ollama address isn't valid."_qs);
    request.timeoutMs = ollamaTimeoutMs;
    request.headers.emplaceBack("Content-Type", "application/json");
    // With stream set to false the answer comes back as one whole JSON body, which ollamaText
    // parses in a single piece.
    QJsonObject body{{u"model"_qs, model}, {u"stream"_qs, false}, {u"messages"_qs, chatMessages(system, prompt)}};
    if (json)
        body.insert(u"format"_qs, u"json"_qs);
    request.body = encode(body);
    return request;
}

AIHTTPRequest AIHTTP::modelListRequest(AIProvider provider, const QString &listBase, const std::optional<QString> &key)
{
    AIHTTPRequest request;
    // Every list request is a GET with no body; each provider's address and key rules mirror those
    // of its chat builder.
    request.method = "GET";
    request.timeoutMs = listTimeoutMs;
    if (provider == AIProvider::ollama) {
        request.url = joined(listBase, "/api/tags");
        if (!request.url.isValid())
            throw AIError::http(u"The Ollama address isn't valid."_qs);
        return request;
    }
    if (provider == AIProvider::anthropic) {
        // Only an absent key is refused here; the address is the fixed Claude base, and listBase
        // is ignored.
        if (!key)
            throw AIError::unavailable(u"Add your Claude API key first."_qs);
        // listModels reads only the single page that this request returns.
        request.url = joined(base(AIProvider::anthropic), "/v1/models?limit=100");
        refuseClearKey(request.url, true);
        request.headers.emplaceBack("x-api-key", key->toUtf8());
        request.headers.emplaceBack("anthropic-version", anthropicVersion);
        return request;
    }
    request.url = joined(listBase, "/models");
    if (!hasHost(request.url))
        throw AIError::http(u"The API address isn't valid."_qs);
    const bool withKey = key && !key->isEmpty();
    refuseClearKey(request.url, withKey);
    if (withKey)
        request.headers.emplaceBack("Authorization", "Bearer " + key->toUtf8());
    return request;
}

QCoro::Task<AIHTTP::Answer> AIHTTP::transfer(AIHTTPRequest request, QString service, std::stop_token stop)
{
    // The transfer time-out aborts the reply when no bytes move for that many milliseconds. Both
    // cache attributes are turned off, so prompts and answers are never read from or written to
    // the network cache.
    QNetworkRequest outgoing(request.url);
    outgoing.setTransferTimeout(request.timeoutMs);
    outgoing.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    outgoing.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    QNetworkAccessManager &network = statelessNetwork();
    // When this frame ends, on any path including the throws below, the reply is handed to
    // LaterDeleter.
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        request.method == "GET" ? network.get(outgoing) : network.sendCustomRequest(outgoing, request.method, request.body));
    // The stop callback captures this raw pointer. It stays valid because abortOnStop is declared
    // after reply and so is destroyed first.
    QNetworkReply *pending = reply.get();
    // The stop may be requested from another thread; the reply is aborted on its own.
    const std::stop_callback abortOnStop(stop, [pending] {
        // A queued call makes abort run in the reply's own thread, so a stop requested elsewhere
        // never touches the reply directly.
        QMetaObject::invokeMethod(pending, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    // The stall time-out restarts on every byte: a whole answer gets twice it, and a bounded size.
    const BoundedReply bound(pending, maxAnswerBytes, 2 * request.timeoutMs);
    // Resumes once the reply has finished, whether normally or after an abort.
    co_await reply.get();
    // The stop is checked first, so a cancelled request throws AICancelled even though the abort
    // has also left an error on the reply.
    if (stop.stop_requested())
        throw AICancelled();
    // The bound's verdicts come before the status, so an answer cut short is never returned as if
    // it were whole.
    if (bound.tooLarge())
        throw AIError::http(service + u" sent an answer too large to read."_qs);
    if (bound.tooSlow())
        throw AIError::http(service + u" took too long to answer."_qs);
    // Any HTTP status, including 4xx and 5xx, returns the body for the caller to judge, for
    // example with errorText; only a missing status falls through to the network error below.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        co_return Answer{reply->readAll(), status.toInt()};
    switch (reply->error()) {
    case QNetworkReply::NoError:
        // No status and no network error means nothing usable came back.
        throw AIError::http(u"No answer from "_qs + service + u'.');
    // A transfer time-out aborts the reply; Qt reports it as cancelled.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        throw AIError::http(service + u" took too long to answer."_qs);
    default:
        // errorString is Qt's own description of the network failure.
        throw AIError::http(u"Couldn't reach "_qs + service + u": "_qs + reply->errorString());
    }
}

QCoro::Task<AIHTTP::Answer> AIHTTP::send(AIHTTPRequest request, QString service, std::stop_token stop)
{
    co_return co_await transfer(std::move(request), std::move(service), std::move(stop));
}

QString AIHTTP::chatText(const QByteArray &body)
{
    // Only the first choice is read. A body of any other shape gives an empty object here and ends
    // in AIError::empty.
    const QJsonObject choice = parsed(body).toObject().value(u"choices"_qs).toArray().at(0).toObject();
    const QJsonObject answer = choice.value(u"message"_qs).toObject();
    const QJsonValue content = answer.value(u"content"_qs);
    QString text;
    // content may be a string or an array of parts. From the parts, only string text fields are
    // joined, in order, with nothing between them.
    if (content.isString()) {
        text = content.toString();
    } else {
        for (const QJsonValue part : content.toArray()) {
            const QJsonValue piece = part.toObject().value(u"text"_qs);
            if (piece.isString())
                text += piece.toString();
        }
    }
    text = UnicodeText::trimmed(text);
    if (!text.isEmpty())
        return text;
    // A refusal counts only when the trimmed text is empty; if both are present, the text is
    // returned.
    if (answer.value(u"refusal"_qs).isString())
        throw AIError::http(u"The AI declined to answer this."_qs);
    throw AIError::empty();
}

QString AIHTTP::anthropicText(const QByteArray &body)
{
    const QJsonObject top = parsed(body).toObject();
    // A refusal stop reason throws before any block is read, even when text blocks came back.
    if (top.value(u"stop_reason"_qs).toString() == u"refusal")
        throw AIError::http(u"Claude declined to answer this."_qs);
    QString text;
    // Only blocks of type text contribute; other types are skipped, and the rest are joined in
    // order.
    for (const QJsonValue block : top.value(u"content"_qs).toArray()) {
        const QJsonObject object = block.toObject();
        if (object.value(u"type"_qs).toString() == u"text")
            text += object.value(u"text"_qs).toString();
    }
    text = UnicodeText::trimmed(text);
    if (text.isEmpty())
        throw AIError::empty();
    return text;
}

std::optional<QString> AIHTTP::ollamaText(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Unlike the other readers, this returns nullopt for a body that is not JSON. JSON without
    // message content gives an empty string, not an error, so the two outcomes stay distinct.
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return UnicodeText::trimmed(document.object().value(u"message"_qs).toObject().value(u"content"_qs).toString());
}

QString AIHTTP::errorText(const QByteArray &body, int status, const QString &service)
{
    QString sentence;
    // Example: status 429 from service "Grok" with body {"error":{"message":"rate limited"}} gives
    // "Grok says too many requests, or the account is out of credit. rate limited".
    if (status == 401 || status == 403)
        sentence = service + u" didn't accept the API key."_qs;
    else if (status == 404)
        sentence = service + u" doesn't know that model or address."_qs;
    else if (status == 429)
        sentence = service + u" says too many requests, or the account is out of credit."_qs;
    else if (status >= 500 && status <= 599)
        sentence = service + u" is having trouble right now."_qs;
    else
        sentence = service + u" answered "_qs + QString::number(status) + u'.';
    const QString own = UnicodeText::trimmed(serviceMessage(body));
    // The service's own message is appended after a space, limited by Graphemes::prefix to 300; an
    // empty or unreadable body adds nothing.
    if (!own.isEmpty())
        sentence += u' ' + Graphemes::prefix(own, 300);
    return sentence;
}

QCoro::Task<QStringList> AIHTTP::listModels(AIProvider provider, QString listBase, std::optional<QString> key)
{
    // Builder errors are thrown before any network use, and only a 2xx status reaches modelIDs.
    AIHTTPRequest request = modelListRequest(provider, listBase, key);
    const QString service = title(provider);
    // No stop token is passed, so a list request cannot be cancelled by a stop and ends only by
    // finishing or by its time-outs.
    const Answer answer = co_await send(std::move(request), service);
    if (answer.status < 200 || answer.status > 299)
        throw AIError::http(errorText(answer.body, answer.status, service));
    co_return modelIDs(answer.body, provider);
}

QStringList AIHTTP::modelIDs(const QByteArray &body, AIProvider provider)
{
    const QJsonObject top = parsed(body).toObject();
    // Ollama lists its models under models with a name field; the others list them under data with
    // an id field.
    const bool ollama = provider == AIProvider::ollama;
    // Only these three are filtered for the words in notTextWords; the other providers' lists are
    // kept whole apart from duplicates.
    const bool filtered = provider == AIProvider::openAI || provider == AIProvider::gemini || provider == AIProvider::grok;
    QStringList names;
    for (const QJsonValue entry : top.value(ollama ? u"models"_qs : u"data"_qs).toArray()) {
        const QJsonValue name = entry.toObject().value(ollama ? u"name"_qs : u"id"_qs);
        if (!name.isString())
            continue;
        // For example "models/gemini-2.0-flash" becomes "gemini-2.0-flash"; 7 is the length of
        // "models/".
        QString id = name.toString();
        // Gemini names its models "models/…".
        if (id.startsWith(u"models/"))
            id.remove(0, 7);
        if (filtered) {
            const QString lowered = id.toLower();
            if (std::any_of(notTextWords().cbegin(), notTextWords().cend(),
                            [&](const QString &word) { return lowered.contains(word); }))
                continue;
        }
        // Duplicates, which can arise once the prefix is dropped, are kept once, at their first
        // position.
        if (!names.contains(id))
            names.append(id);
    }
    // pick takes the first match in this order, so this sort decides which model wins.
    NaturalOrder::sortDescending(names);
    return names;
}

QString AIHTTP::pick(const QString &current, const QStringList &models, AIProvider provider)
{
    // The current model stays when it is listed, and also when the list is empty, so an empty
    // listing never clears a choice.
    if (models.isEmpty() || models.contains(current))
        return current;
    QStringList stable;
    for (const QString &name : models) {
        // Names containing "preview" or "exp" are left out of the candidates.
        if (!name.contains(u"preview") && !name.contains(u"exp"))
            stable.append(name);
    }
    for (const QString &fragment : preferredFragments(provider)) {
        for (const QString &name : stable) {
            if (name.contains(fragment))
                return name;
        }
    }
    // Example for Gemini with models ["gemini-pro-exp", "gemini-flash", "gemini-pro"] and current
    // "old": stable is ["gemini-flash", "gemini-pro"], and "flash" matches first, giving
    // "gemini-flash". If every name were preview or exp, the first listed model would be taken.
    return stable.isEmpty() ? models.first() : stable.first();
}
