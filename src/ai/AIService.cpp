#include "AIService.h"

#include "AICLI.h"
#include "AIError.h"
#include "AIHTTP.h"
#include "AIInstruction.h"
#include "AIKeyring.h"
#include "AIMaterial.h"
#include "AIModelSettings.h"
#include "AIPrompts.h"
#include "AIReplyText.h"
#include "AppleAI.h"
#include "DemoAI.h"
#include "Graphemes.h"
#include "LocaleCalendar.h"
#include "MailRetriever.h"
#include "MailStore.h"
#include "UnicodeText.h"

#include <QSet>

#include <algorithm>

QCoro::Task<QString> AIService::complete(QString system, QString prompt, const MailStore &store, bool json,
                                         std::stop_token stop)
{
    return complete(std::move(system), std::move(prompt), store.settings(), json, std::move(stop));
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
        co_return co_await chat(provider, system, prompt, AIHTTP::base(provider), model, json, stop);
    case AIProvider::custom:
        co_return co_await chat(provider, system, prompt, settings.customBaseURL, model, json, stop);
    case AIProvider::anthropic:
        co_return co_await anthropic(system, prompt, model, json, stop);
    case AIProvider::ollama:
        co_return co_await ollama(system, prompt, settings.ollamaURL, model, json, stop);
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

std::optional<QString> AIService::appleAvailability()
{
    const QString why = AppleAI::availability();
    return why.isEmpty() ? std::nullopt : std::optional<QString>(why);
}

bool AIService::onDevice(const AppSettings &settings)
{
    return settings.aiProvider == AIProvider::apple;
}

bool AIService::usesApple(const AppSettings &settings)
{
    return onDevice(settings) && !appleAvailability();
}

bool AIService::choiceUnavailable(const AppSettings &settings)
{
    return onDevice(settings) && appleAvailability().has_value();
}

QCoro::Task<QString> AIService::chat(AIProvider provider, QString system, QString prompt, QString base, QString model,
                                     bool json, std::stop_token stop)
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
    AIHTTP::Answer answer = co_await AIHTTP::send(std::move(request), service, stop);
    // Some compatible services refuse "response_format"; ask once more without it.
    if (json && (answer.status == 400 || answer.status == 422)) {
        AIHTTPRequest plain = AIHTTP::chatRequest(base, key, model, system, prompt, false);
        answer = co_await AIHTTP::send(std::move(plain), service, stop);
    }
    if (answer.status < 200 || answer.status > 299)
        throw AIError::http(AIHTTP::errorText(answer.body, answer.status, service));
    co_return AIHTTP::chatText(answer.body);
}

QCoro::Task<QString> AIService::anthropic(QString system, QString prompt, QString model, bool json, std::stop_token stop)
{
    const std::optional<QString> key = co_await AIKeyring::shared().key(AIProvider::anthropic);
    if (!key)
        throw AIError::unavailable(u"Add your Claude API key in Settings → AI."_qs);
    if (model.isEmpty())
        throw AIError::unavailable(u"Choose a Claude model in Settings → AI."_qs);
    if (json)
        system += u"\n\nAnswer with a single JSON object and nothing else."_qs;
    AIHTTPRequest request = AIHTTP::anthropicRequest(*key, model, system, prompt);
    const AIHTTP::Answer answer = co_await AIHTTP::send(std::move(request), u"Claude"_qs, stop);
    if (answer.status < 200 || answer.status > 299)
        throw AIError::http(AIHTTP::errorText(answer.body, answer.status, u"Claude"_qs));
    co_return AIHTTP::anthropicText(answer.body);
}

QCoro::Task<QString> AIService::ollama(QString system, QString prompt, QString base, QString model, bool json,
                                       std::stop_token stop)
{
    AIHTTPRequest request = AIHTTP::ollamaRequest(base, model, system, prompt, json);
    AIHTTP::Answer answer;
    try {
        answer = co_await AIHTTP::transfer(std::move(request), u"Ollama"_qs, stop);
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

// ---- the features ----------------------------------------------------------------------------

namespace {

// The on-device model's context is small; everyone else gets more of the conversation.
constexpr qsizetype summaryMessages = 12;
constexpr qsizetype appleSummaryMessages = 4;
constexpr int summaryLimit = 2500;
constexpr int appleSummaryBudget = 4800;
// The on-device model cannot take a longer revision prompt in one pass.
constexpr qsizetype appleRevisionBytes = 5800;
constexpr int historyLines = 3;
constexpr qsizetype historyPreviewCharacters = 140;

const QString automatedAnswer = u"This email was sent automatically. A reply is usually unnecessary. If it asks you to take action, follow the instructions in the email."_qs;
const QString saleAnswer = u"This is an automated sale notification. No reply needed."_qs;

QString historyDate(double date)
{
    const LocaleCalendar &calendar = LocaleCalendar::current();
    const std::unique_ptr<icu::SimpleDateFormat> format = LocaleCalendar::patternFormat(calendar.localeID(), u"d MMM"_qs);
    return format ? calendar.format(*format, date) : QString();
}

// The three newest messages exchanged with any of the recipients, across all accounts.
QStringList history(const QList<MailAddress> &to, const MailStore &store)
{
    QSet<QString> wanted;
    for (const MailAddress &address : to)
        wanted.insert(address.email.toLower());
    QList<const MessageSummary *> exchanged;
    if (!wanted.isEmpty()) {
        for (const MessageSummary &message : store.messages()) {
            const bool withThem = wanted.contains(message.from.email.toLower())
                || std::any_of(message.to.cbegin(), message.to.cend(),
                               [&](const MailAddress &address) { return wanted.contains(address.email.toLower()); });
            if (withThem)
                exchanged.append(&message);
        }
    }
    std::sort(exchanged.begin(), exchanged.end(), [](const MessageSummary *a, const MessageSummary *b) {
        return a->date != b->date ? a->date > b->date : a->id < b->id;
    });
    QStringList lines;
    for (const MessageSummary *message : exchanged.mid(0, historyLines)) {
        lines << u"- "_qs + historyDate(message->date) + u", "_qs
                + (AIMaterial::isMine(message->from, store) ? u"you wrote"_qs : u"they wrote"_qs) + u": "_qs
                + message->subject + u". "_qs + Graphemes::prefix(message->preview, historyPreviewCharacters);
    }
    return lines;
}

// The account a new message goes out from when none was chosen: the focused account, else the first
// real one, else a sample account.
const Account *sendingAccount(const MailStore &store)
{
    if (const std::optional<QString> &focused = store.listScope().focusedAccountID()) {
        if (const Account *account = store.account(*focused))
            return account;
    }
    const QList<Account> &accounts = store.accounts();
    const auto real = std::find_if(accounts.cbegin(), accounts.cend(), [](const Account &account) { return !account.isDemo; });
    if (real != accounts.cend())
        return &*real;
    return accounts.isEmpty() ? nullptr : &accounts.first();
}

QCoro::Task<QString> answerQuestion(MessageSummary source, QString instruction, MailStore &store, std::stop_token stop)
{
    const QString prompt = AIPrompts::questionPrompt(instruction, AIMaterial::messageText(source, store, AIMaterial::questionLimit));
    co_return co_await AIService::complete(AIPrompts::questionSystem(), prompt, store, false, stop);
}

} // namespace

QCoro::Task<QString> AIService::summarize(QList<MessageSummary> messages, MailStore &store, std::stop_token stop)
{
    const AppSettings settings = store.settings();
    const bool apple = onDevice(settings);
    std::stable_sort(messages.begin(), messages.end(),
                     [](const MessageSummary &a, const MessageSummary &b) { return a.date < b.date; });
    const qsizetype cap = apple ? appleSummaryMessages : summaryMessages;
    const QList<MessageSummary> taken = messages.mid(std::max<qsizetype>(0, messages.size() - cap));
    co_await AIMaterial::loadContext(taken, store, stop);
    const int limit = apple ? appleSummaryBudget / int(std::max<qsizetype>(1, taken.size())) : summaryLimit;
    QStringList texts;
    for (const MessageSummary &message : taken)
        texts << AIMaterial::messageText(message, store, limit);
    const QString system = AIPrompts::summarySystem(settings.summaryKind, settings.summaryInstructions);
    co_return co_await complete(system, AIPrompts::summaryMaterial(texts), store, false, stop);
}

QCoro::Task<QString> AIService::draftReply(MessageSummary message, QString instruction, MailStore &store, QString current,
                                           std::stop_token stop)
{
    const QString draft = UnicodeText::trimmed(current);
    const bool revision = !draft.isEmpty();
    const QString system = AIPrompts::replySystem(revision, AIMaterial::roles(message, store), AIMaterial::styleNote(store),
                                                  instruction);
    QString prompt;
    if (revision) {
        prompt = AIPrompts::revisionPrompt(instruction, draft);
        if (onDevice(store.settings()) && prompt.toUtf8().size() > appleRevisionBytes)
            throw AIError::unavailable(u"This draft is too long to revise in one pass. Shorten it and try again."_qs);
    } else {
        const int limit = onDevice(store.settings()) ? AIMaterial::appleReplyLimit : AIMaterial::replyLimit;
        const QString thread = co_await AIMaterial::threadText(message, store, limit, stop);
        prompt = AIPrompts::replyPrompt(thread, instruction);
    }
    QString answer = co_await complete(system, prompt, store, false, stop);
    if (!AIReplyText::keepsRequestedDay(answer, instruction)) {
        const QString again = revision ? prompt : AIPrompts::exactReplyPrompt(instruction);
        answer = co_await complete(system, again, store, false, stop);
    }
    const QString text = AIReplyText::withoutSubjectLine(answer);
    if (text.isEmpty())
        throw AIError::empty();
    if (!AIReplyText::keepsRequestedDay(text, instruction))
        throw AIError::unavailable(u"The draft changed the day from your request. Try rephrasing the reply."_qs);
    co_return text;
}

QCoro::Task<AIAnswerText::Draft> AIService::draftNew(QString note, MailStore &store, QString current, QList<MailAddress> to,
                                                     QString subject, std::optional<QString> accountID, bool hasSignature,
                                                     std::stop_token stop)
{
    const Account *account = store.account(accountID.value_or(QString()));
    if (!account)
        account = sendingAccount(store);
    AIPrompts::NewMessage input;
    input.senderName = account ? account->senderName : QString();
    input.senderFirstName = AIMaterial::firstWord(input.senderName);
    for (const MailAddress &recipient : to) {
        const QString name = UnicodeText::trimmedSpaces(recipient.name);
        input.recipients << (name.isEmpty() ? recipient.email : name + u" <"_qs + recipient.email + u'>');
        if (!name.isEmpty() && !name.contains(u'@'))
            input.recipientFirstNames << AIMaterial::firstWord(name);
    }
    input.history = history(to, store);
    input.subject = subject;
    input.current = current;
    input.note = note;
    input.greeting = AIReplyText::isGreetingNote(note);
    input.hasSignature = hasSignature;
    input.styleNote = AIMaterial::styleNote(store);
    // The on-device model's structured drafts are not available on this platform, so every provider
    // is asked for JSON.
    const QString answer = co_await complete(AIPrompts::newMessageSystem(input) + AIPrompts::newMessageJSONSuffix,
                                             AIPrompts::newMessagePrompt(input), store, true, stop);
    AIAnswerText::Draft draft = AIAnswerText::draft(answer);
    draft.body = UnicodeText::trimmed(draft.body);
    if (hasSignature)
        draft.body = AIReplyText::stripSignOff(draft.body, {input.senderName, input.senderFirstName});
    draft.subject = UnicodeText::trimmed(draft.subject);
    co_return draft;
}

MessageSummary AIService::replySource(const MessageSummary &message, const MailStore &store)
{
    if (!AIMaterial::isMine(message.from, store))
        return message;
    QStringList answered;
    if (message.inReplyTo)
        answered << *message.inReplyTo;
    for (auto it = message.references.crbegin(); it != message.references.crend(); ++it)
        answered << *it;
    for (const QString &id : answered) {
        if (id.isEmpty())
            continue;
        for (const MessageSummary &other : store.messages()) {
            if (other.accountID == message.accountID && other.messageID == id && !AIMaterial::isMine(other.from, store))
                return other;
        }
    }
    const QList<MessageSummary> conversation = store.mailLists().conversation(message);
    for (auto it = conversation.crbegin(); it != conversation.crend(); ++it) {
        if (!AIMaterial::isMine(it->from, store) && it->date <= message.date)
            return *it;
    }
    return message;
}

QCoro::Task<AIService::ReplyAssistance> AIService::assistWithReply(MessageSummary message, QString instruction,
                                                                   MailStore &store, QString current,
                                                                   std::stop_token stop)
{
    const QString trimmed = UnicodeText::trimmed(instruction);
    const AIInstruction::Route route = AIInstruction::route(instruction);
    if (route.plainReplyRequest || route.question) {
        const MessageSummary source = replySource(message, store);
        const QList<MessageSummary> sources{source};
        co_await AIMaterial::loadContext(sources, store, stop);
        ReplyAssistance assistance;
        assistance.kind = ReplyAssistance::Kind::answer;
        if ((route.replyNeedQuestion || route.plainReplyRequest) && automatedReason(source, store)) {
            const QString subject = source.subject.toLower();
            const bool sale = subject.contains(u"new sale") || subject.contains(u"new order");
            assistance.text = sale ? saleAnswer : automatedAnswer;
            co_return assistance;
        }
        if (route.question) {
            assistance.text = co_await answerQuestion(source, trimmed, store, stop);
            co_return assistance;
        }
    }
    ReplyAssistance assistance;
    const Account *account = store.account(message.accountID);
    if (current.isEmpty() && onDevice(store.settings()) && appleAvailability() && account && account->isDemo) {
        assistance.text = DemoAI::reply(message, trimmed, AIMaterial::firstWord(account->senderName));
        co_return assistance;
    }
    assistance.text = co_await draftReply(message, trimmed, store, current, stop);
    co_return assistance;
}

QCoro::Task<QStringList> AIService::suggestReplies(MessageSummary message, MailStore &store, std::stop_token stop)
{
    const MessageSummary source = replySource(message, store);
    if (automatedReason(source, store))
        co_return QStringList();
    const int limit = onDevice(store.settings()) ? AIMaterial::appleSuggestionLimit : AIMaterial::suggestionLimit;
    const QString thread = co_await AIMaterial::threadText(message, store, limit, stop);
    const QList<MessageSummary> sources{source};
    co_await AIMaterial::loadContext(sources, store, stop);
    // The body loaded just now may show the message to be automated after all.
    if (automatedReason(store.messages().value(source.id, source), store))
        co_return QStringList();
    // The on-device model's structured replies are not available on this platform: ask for JSON.
    const QString answer = co_await complete(AIPrompts::suggestionsSystem() + AIPrompts::suggestionsJSONSuffix, thread,
                                             store, true, stop);
    co_return AIAnswerText::suggestions(answer);
}
