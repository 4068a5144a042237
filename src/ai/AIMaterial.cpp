#include "AIMaterial.h"

#include "AICancelled.h"
#include "AIPrompts.h"
#include "EnumCases.h"
#include "Graphemes.h"
#include "LocaleCalendar.h"
#include "MailRetriever.h"
#include "MailStore.h"
#include "UnicodeText.h"

#include <unicode/datefmt.h>

#include <algorithm>

namespace {

// The To line is context, not material: a long list of recipients would crowd out the body.
constexpr qsizetype recipientCharacters = 240;
constexpr int earlierMessages = 2;
constexpr qsizetype styleSampleCharacters = 600;
constexpr int styleSamples = 3;
constexpr qsizetype styleCharacters = 4000;
constexpr qsizetype appleStyleCharacters = 1200;

// The date in the user's locale with the given date style and the short time style.
QString styledDate(double date, icu::DateFormat::EStyle dateStyle)
{
    const LocaleCalendar &calendar = LocaleCalendar::current();
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        dateStyle, icu::DateFormat::kShort, icu::Locale(calendar.localeID().toUtf8().constData())));
    return format ? calendar.format(*format, date) : QString();
}

// A candidate line's fields are cut so that sixty of them stay a modest prompt.
constexpr qsizetype candidateNameCharacters = 80;
constexpr qsizetype candidateSubjectCharacters = 140;

const MessageBody *usableBody(const MessageBody *body)
{
    return body && !body->loadError.value_or(false) ? body : nullptr;
}

} // namespace

QString AIMaterial::firstWord(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    return text.mid(start, end - start).toString();
}

bool AIMaterial::isMine(const MailAddress &address, const MailStore &store)
{
    const QString email = address.email.toLower();
    if (email.isEmpty())
        return false;
    for (const Account &account : store.accounts()) {
        if (account.email.toLower() == email)
            return true;
        for (const MailAddress &alias : account.aliases) {
            if (alias.email.toLower() == email)
                return true;
        }
    }
    return false;
}

QString AIMaterial::messageText(const MessageSummary &message, const MailStore &store, int limit)
{
    const std::optional<MessageBody> body = MailRetriever::cachedBody(message, store);
    const QString content = MailRetriever::text(body).value_or(message.preview);
    QStringList recipients;
    for (const MailAddress &address : message.to)
        recipients << address.plain();
    return u"From: "_qs + message.from.plain() + u"\nTo: "_qs
        + Graphemes::prefix(recipients.join(u", "_qs), recipientCharacters) + u"\nDate: "_qs
        + styledDate(message.date, icu::DateFormat::kMedium)
        + u"\nSubject: "_qs + message.subject + u'\n' + (body ? u"Message"_qs : u"Preview"_qs) + u": "_qs
        + Graphemes::prefix(content, limit);
}

QCoro::Task<QString> AIMaterial::threadText(MessageSummary message, MailStore &store, int limit, std::stop_token stop)
{
    QList<MessageSummary> earlier;
    for (const MessageSummary &other : store.mailLists().conversation(message)) {
        if (other.id == message.id || (!message.messageID.isEmpty() && other.messageID == message.messageID)
            || other.date > message.date)
            continue;
        earlier.append(other);
    }
    const QList<MessageSummary> context = earlier.mid(std::max<qsizetype>(0, earlier.size() - earlierMessages));
    QList<MessageSummary> loading{message};
    loading += context;
    co_await loadContext(loading, store, stop);
    // The store may have changed while bodies downloaded: render what it holds now.
    QStringList texts;
    for (const MessageSummary &other : context)
        texts << messageText(store.messages().value(other.id, other), store, limit / 4);
    co_return AIPrompts::threadMaterial(messageText(store.messages().value(message.id, message), store, limit), texts);
}

QString AIMaterial::roles(const MessageSummary &message, const MailStore &store)
{
    const Account *account = store.account(message.accountID);
    QList<MailAddress> recipients = message.replyTo.isEmpty() ? QList<MailAddress>{message.from} : message.replyTo;
    // A reply to the user's own message goes to the people it was sent to.
    if (isMine(message.from, store))
        recipients = message.to;
    const QString greetingName = recipients.size() == 1 ? firstWord(recipients.first().name) : QString();
    const QString greeting = greetingName.isEmpty() ? u"Use a greeting without a name."_qs
                                                    : u"Use "_qs + greetingName + u" in the greeting."_qs;
    const QString signName = account ? firstWord(account->senderName) : QString();
    const QString signature = signName.isEmpty() ? u"Omit the signature."_qs : u"Sign as "_qs + signName + u'.';
    return u"Write from "_qs + (account ? UnicodeText::trimmed(account->email) : u"the user's account"_qs) + u" to "_qs
        + (recipients.isEmpty() ? u"the reply recipient"_qs : recipients.first().plain()) + u". "_qs + greeting + u' '
        + signature;
}

QString AIMaterial::styleNote(const MailStore &store)
{
    const AppSettings &settings = store.settings();
    QStringList parts;
    if (!settings.writingInstructions.isEmpty())
        parts << u"The user's instructions for writing: "_qs + settings.writingInstructions;
    if (settings.writeInMyStyle) {
        QList<const MessageSummary *> sent;
        for (const MessageSummary &message : store.messages()) {
            if (store.role(message) == FolderRole::sent)
                sent.append(&message);
        }
        // Newest first; ids break ties so that the same mailbox always gives the same samples.
        std::sort(sent.begin(), sent.end(), [](const MessageSummary *a, const MessageSummary *b) {
            return a->date != b->date ? a->date > b->date : a->id < b->id;
        });
        QStringList samples;
        for (const MessageSummary *message : sent.mid(0, styleSamples)) {
            const MessageBody *body = store.body(message->id);
            if (body && body->text)
                samples << Graphemes::prefix(*body->text, styleSampleCharacters);
            else if (!message->preview.isEmpty())
                samples << message->preview;
        }
        if (!samples.isEmpty())
            parts << u"Write the way the user writes. Examples of their recent emails:\n---\n"_qs + samples.join(u"\n---\n"_qs);
    }
    return Graphemes::prefix(parts.join(u"\n\n"_qs),
                             settings.aiProvider == AIProvider::apple ? appleStyleCharacters : styleCharacters);
}

QCoro::Task<void> AIMaterial::loadContext(QList<MessageSummary> messages, MailStore &store, std::stop_token stop)
{
    for (const MessageSummary &message : messages) {
        if (usableBody(store.body(message.id)))
            continue;
        const std::optional<MessageBody> saved = store.loadBody(message.id);
        if (saved && !saved->loadError.value_or(false))
            continue;
        if (stop.stop_requested())
            throw AICancelled();
        co_await store.messageBodies().ensure(message.id);
    }
    if (stop.stop_requested())
        throw AICancelled();
}

QString AIMaterial::todayLine(double now)
{
    return styledDate(now, icu::DateFormat::kFull);
}

QString AIMaterial::candidateList(const QList<MessageSummary> &candidates, qsizetype previewCharacters)
{
    const LocaleCalendar &calendar = LocaleCalendar::current();
    const std::unique_ptr<icu::SimpleDateFormat> format = LocaleCalendar::patternFormat(calendar.localeID(), u"MMM d HH:mm"_qs);
    QStringList lines;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const MessageSummary &message = candidates[i];
        lines << u'[' + QString::number(i) + u"] "_qs + (format ? calendar.format(*format, message.date) : QString())
                + u" | "_qs + Graphemes::prefix(message.from.display(), candidateNameCharacters) + u" <"_qs
                + Graphemes::prefix(message.from.email, candidateNameCharacters) + u"> | "_qs
                + Graphemes::prefix(message.subject, candidateSubjectCharacters) + u" | "_qs
                + (message.seen ? u"read"_qs : u"unread"_qs) + u" | "_qs + rawValue(message.category) + u" | "_qs
                + Graphemes::prefix(message.preview, previewCharacters);
    }
    return lines.join(u'\n');
}
