#include "AIService.h"

#include "AICLI.h"
#include "AIError.h"
#include "AIHTTP.h"
#include "AIKeyring.h"
#include "AIModelSettings.h"
#include "AppleAI.h"
#include "MailRetriever.h"
#include "MailStore.h"
#include "UnicodeText.h"

QCoro::Task<QString> AIService::complete(QString system, QString prompt, const MailStore &store, bool json)
{
    return complete(std::move(system), std::move(prompt), store.settings(), json);
}

QCoro::Task<QString> AIService::complete(QString system, QString prompt, AppSettings settings, bool json,
                                         std::stop_token stop)
{
    const AIProvider provider = settings.aiProvider;
    const QString model = AIModelSettings::model(settings, provider);
    switch (provider) {
    case AIProvider::apple:
        co_return co_await AppleAI::text(system, prompt);
    case AIProvider::openAI:
    case AIProvider::gemini:
    case AIProvider::grok:
        co_return co_await chat(provider, system, prompt, AIHTTP::base(provider), model, json);
    case AIProvider::custom:
        co_return co_await chat(provider, system, prompt, settings.customBaseURL, model, json);
    case AIProvider::anthropic:
        co_return co_await anthropic(system, prompt, model, json);
    case AIProvider::ollama:
        co_return co_await ollama(system, prompt, settings.ollamaURL, model, json);
    case AIProvider::claudeCode:
    case AIProvider::codex:
    case AIProvider::opencode:
    case AIProvider::antigravity:
        co_return co_await AICLI::run(provider, system, prompt, model, json, stop);
    case AIProvider::off:
        break;
    }
    throw AIError::off();
}

bool AIService::usesApple(const AppSettings &settings)
{
    return settings.aiProvider == AIProvider::apple && AppleAI::availability().isEmpty();
}

QCoro::Task<QString> AIService::chat(AIProvider provider, QString system, QString prompt, QString base, QString model,
                                     bool json)
{
    const std::optional<QString> key = co_await AIKeyring::shared().key(provider);
    if (provider != AIProvider::custom && !key)
        throw AIError::unavailable(u"Add your "_qs + title(provider) + u" API key in Settings → AI."_qs);
    if (provider == AIProvider::custom && UnicodeText::trimmedSpaces(base).isEmpty())
        throw AIError::unavailable(u"Set up Custom AI in Settings → AI: its address and model."_qs);
    if (model.isEmpty())
        throw AIError::unavailable(u"Choose a "_qs + title(provider) + u" model in Settings → AI."_qs);
    const QString service = AIHTTP::serviceName(provider, base);
    AIHTTPRequest request = AIHTTP::chatRequest(base, key, model, system, prompt, json);
    AIHTTP::Answer answer = co_await AIHTTP::send(std::move(request), service);
    // Some compatible services refuse "response_format"; ask once more without it.
    if (json && (answer.status == 400 || answer.status == 422)) {
        AIHTTPRequest plain = AIHTTP::chatRequest(base, key, model, system, prompt, false);
        answer = co_await AIHTTP::send(std::move(plain), service);
    }
    if (answer.status < 200 || answer.status > 299)
        throw AIError::http(AIHTTP::errorText(answer.body, answer.status, service));
    co_return AIHTTP::chatText(answer.body);
}

QCoro::Task<QString> AIService::anthropic(QString system, QString prompt, QString model, bool json)
{
    const std::optional<QString> key = co_await AIKeyring::shared().key(AIProvider::anthropic);
    if (!key)
        throw AIError::unavailable(u"Add your Claude API key in Settings → AI."_qs);
    if (model.isEmpty())
        throw AIError::unavailable(u"Choose a Claude model in Settings → AI."_qs);
    if (json)
        system += u"\n\nAnswer with a single JSON object and nothing else."_qs;
    AIHTTPRequest request = AIHTTP::anthropicRequest(*key, model, system, prompt);
    const AIHTTP::Answer answer = co_await AIHTTP::send(std::move(request), u"Claude"_qs);
    if (answer.status < 200 || answer.status > 299)
        throw AIError::http(AIHTTP::errorText(answer.body, answer.status, u"Claude"_qs));
    co_return AIHTTP::anthropicText(answer.body);
}

QCoro::Task<QString> AIService::ollama(QString system, QString prompt, QString base, QString model, bool json)
{
    AIHTTPRequest request = AIHTTP::ollamaRequest(base, model, system, prompt, json);
    AIHTTP::Answer answer;
    try {
        answer = co_await AIHTTP::transfer(std::move(request), u"Ollama"_qs);
    } catch (const AIError &) {
        answer.status = -1;
    }
    const QString notAnswering = u"Ollama isn't answering at "_qs + base + u". Start it with `ollama serve`."_qs;
    if (answer.status == -1)
        throw AIError::unavailable(notAnswering);
    if (answer.status != 200)
        throw AIError::http(u"Ollama answered "_qs + QString::number(answer.status) + u". Is the model "_qs + model
                            + u" pulled?"_qs);
    const std::optional<QString> text = AIHTTP::ollamaText(answer.body);
    if (!text)
        throw AIError::unavailable(notAnswering);
    if (text->isEmpty())
        throw AIError::empty();
    co_return *text;
}

namespace {

// Local parts of machine senders, matched as substrings.
const QStringList &automatedSenderWords()
{
    static const QStringList words{u"noreply"_qs,       u"no-reply"_qs,     u"no_reply"_qs,     u"donotreply"_qs,
                                   u"do-not-reply"_qs,  u"notifications"_qs, u"notification"_qs, u"notify"_qs,
                                   u"alerts"_qs,        u"alert"_qs,        u"mailer-daemon"_qs, u"postmaster"_qs,
                                   u"bounce"_qs,        u"automated"_qs,    u"system"_qs,       u"receipts"_qs,
                                   u"billing-noreply"_qs};
    return words;
}

// Subdomain labels of bulk-sending hosts, matched whole.
const QStringList &automatedSubdomains()
{
    static const QStringList labels{u"notifications"_qs, u"notification"_qs, u"notify"_qs, u"alerts"_qs, u"mailer"_qs,
                                    u"bounce"_qs,        u"bounces"_qs,       u"em"_qs,     u"e"_qs,      u"email"_qs,
                                    u"mail1"_qs,         u"news"_qs,          u"marketing"_qs};
    return labels;
}

} // namespace

std::optional<QString> AIService::automatedReason(const MessageSummary &message, const MailStoreView &store)
{
    const QString address = message.from.email.toLower();
    const QStringList pieces = address.split(u'@', Qt::SkipEmptyParts);
    const QString local = pieces.value(0);
    const QStringList labels = pieces.isEmpty() ? QStringList() : pieces.last().split(u'.', Qt::SkipEmptyParts);
    const QString machine = message.from.display() + u" sends this automatically"_qs;

    if (std::any_of(automatedSenderWords().cbegin(), automatedSenderWords().cend(),
                    [&](const QString &word) { return local.contains(word); }))
        return machine;
    if (labels.size() > 2) {
        for (qsizetype i = 0; i < labels.size() - 2; ++i) {
            if (automatedSubdomains().contains(labels[i]))
                return machine;
        }
    }

    // RFC 3834 section 5: any Auto-Submitted value but "no" marks machine mail.
    QHash<QString, QString> headers;
    if (const std::optional<MessageBody> body = MailRetriever::cachedBody(message, store)) {
        for (const HeaderField &field : body->headers) {
            const QString name = field.name.toLower();
            if (!headers.contains(name))
                headers.insert(name, field.value.toLower());
        }
    }
    if (const auto found = headers.constFind(u"auto-submitted"_qs); found != headers.cend() && *found != u"no")
        return u"it was sent automatically"_qs;
    if (const auto found = headers.constFind(u"precedence"_qs); found != headers.cend()
        && (found->contains(u"bulk") || found->contains(u"list") || found->contains(u"junk")))
        return u"it went out to a list"_qs;
    if (message.listUnsubscribe) {
        if (message.category != InboxCategory::primary)
            return u"it's a mailing from "_qs + message.from.display();
        return std::nullopt;
    }
    if (message.category == InboxCategory::promotions)
        return u"it's a promotion"_qs;
    return std::nullopt;
}
