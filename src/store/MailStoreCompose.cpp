// Compose requests and reply set-up: the sending account, reply recipients, the quote block.

#include "HTMLText.h"
#include "LocaleCalendar.h"
#include "MailStore.h"
#include "Regex.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <memory>

namespace {

bool needsBody(ComposeRequest::Kind kind)
{
    return kind == ComposeRequest::Kind::reply || kind == ComposeRequest::Kind::replyAll
        || kind == ComposeRequest::Kind::forward || kind == ComposeRequest::Kind::draft;
}

bool usable(const MessageBody *body)
{
    return body && !body->loadError.value_or(false);
}

} // namespace

void MailStore::compose(ComposeRequest::Kind kind, const std::optional<QString> &messageID, const QString &to,
                        const QString &subject, const QString &body, const QList<QUrl> &attachments,
                        const std::optional<QString> &aiPrompt)
{
    ComposeRequest request;
    request.kind = kind;
    request.messageID = messageID;
    request.to = to;
    request.subject = subject;
    request.body = body;
    request.attachments = attachments;
    request.aiPrompt = aiPrompt;

    if (messageID && needsBody(kind)) {
        const QString &id = *messageID;
        const auto held = bodies().constFind(id);
        const bool inMemory = held != bodies().cend() && usable(&*held);
        std::optional<MessageBody> stored;
        if (!inMemory)
            stored = m_persistence->loadBody(id);
        if (!inMemory && !stored) {
            const auto summary = m_messages.constFind(id);
            if (summary != m_messages.cend() && engine(summary->accountID)) {
                showToast(u"Loading the message…"_qs, u"mail-receive-01"_qs, std::nullopt, 2);
                composeWhenLoaded(QPointer<MailStore>(this), request);
                return;
            }
        }
        if (stored && !bodies().contains(id))
            setBody(id, *stored);
    }
    openComposer(request);
}

QCoro::Task<void> MailStore::composeWhenLoaded(QPointer<MailStore> store, ComposeRequest request)
{
    const QString id = *request.messageID;
    co_await store->ensureBody(id);
    // The window opens whether the download worked or not; the composer quotes what the store has.
    if (store)
        store->openComposer(request);
}

void MailStore::openComposer(const ComposeRequest &request, const std::optional<OutgoingMessage> &restoring)
{
    if (m_composerWindows)
        m_composerWindows->open(request, *this, restoring);
}

QString MailStore::localDate(double date, bool relativeDays)
{
    using Style = icu::DateFormat::EStyle;
    static const icu::Locale locale(LocaleCalendar::currentLocaleID().toUtf8().constData());
    static const std::unique_ptr<icu::DateFormat> plain(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    static const std::unique_ptr<icu::DateFormat> relative(
        icu::DateFormat::createDateTimeInstance(Style(icu::DateFormat::kMedium | icu::DateFormat::kRelative),
                                                icu::DateFormat::kShort, locale));
    const icu::DateFormat *format = relativeDays ? relative.get() : plain.get();
    return format ? LocaleCalendar::current().format(*format, date) : QString();
}

const Account *MailStore::sendingAccount(const std::optional<QString> &messageID) const
{
    if (messageID) {
        const auto summary = m_messages.constFind(*messageID);
        if (summary != m_messages.cend()) {
            if (const Account *found = account(summary->accountID))
                return found;
        }
    }
    if (m_selection.kind() == MailboxSelection::Case::folder
        || m_selection.kind() == MailboxSelection::Case::accountInbox) {
        if (const Account *found = account(m_selection.accountID()))
            return found;
    }
    if (const Account *found = focusedAccount())
        return found;
    if (m_workspaceID) {
        for (const Workspace &workspace : m_workspaces) {
            if (workspace.id != *m_workspaceID)
                continue;
            for (const QString &id : workspace.accountIDs) {
                if (const Account *found = account(id))
                    return found;
            }
            break;
        }
    }
    for (const Account &each : accounts()) {
        if (!each.isDemo)
            return &each;
    }
    return accounts().isEmpty() ? nullptr : &accounts().first();
}

MailStore::ReplyRecipients MailStore::replyRecipients(const MessageSummary &message, bool all) const
{
    // Mail the user sent goes to the same people again, nobody left out.
    if (isMine(message.from))
        return {message.to, all ? message.cc : QList<MailAddress>()};

    ReplyRecipients reply;
    reply.to = message.replyTo.isEmpty() ? QList<MailAddress>{message.from} : message.replyTo;
    if (!all)
        return reply;
    QSet<QString> taken;
    for (const MailAddress &address : reply.to)
        taken.insert(address.email.toLower());
    for (const QList<MailAddress> *list : {&message.to, &message.cc}) {
        for (const MailAddress &address : *list) {
            const QString key = address.email.toLower();
            if (isMine(address) || taken.contains(key))
                continue;
            taken.insert(key);
            reply.cc.append(address);
        }
    }
    return reply;
}

QString MailStore::quoteHTML(const MessageSummary &message) const
{
    QString quoted;
    const auto held = bodies().constFind(message.id);
    // A body that failed to download is never quoted as its error text.
    if (held != bodies().cend() && usable(&*held) && held->html)
        quoted = stripDocument(*held->html);
    else if (held != bodies().cend() && usable(&*held) && held->text)
        quoted = HTMLText::fromText(*held->text);
    else
        quoted = HTMLText::fromText(message.preview);

    return u"<br><br><div class=\"fc-quote-head\">On "_qs + localDate(message.date, false) + u", "_qs
        + HTMLText::escape(message.from.plain()) + u" wrote:</div>"_qs
        + u"<blockquote type=\"cite\" style=\"margin:0 0 0 .8ex;border-left:2px solid #d0d0d0;"
          "padding-left:1ex;color:#555\">"_qs
        + quoted + u"</blockquote>"_qs;
}

QString MailStore::stripDocument(const QString &html)
{
    static const Regex scripts(u"<script[\\s\\S]*?</script>"_qs, Regex::CaseInsensitive);
    QString content = html;
    if (const qsizetype open = content.indexOf(u"<body"_qs, 0, Qt::CaseInsensitive); open >= 0) {
        if (const qsizetype close = content.indexOf(u'>', open + 5); close >= 0)
            content = content.mid(close + 1);
    }
    if (const qsizetype end = content.indexOf(u"</body>"_qs, 0, Qt::CaseInsensitive); end >= 0)
        content.truncate(end);
    return scripts.replaceAll(content, QString());
}
