/*
 * Decides when a composer can open and what it starts with. compose and editDraft look for a
 * message's body in memory and then on disk. Only when neither has it and the account can download
 * do they hand off to a coroutine that awaits Outlet::ensureBody and then opens the composer. The
 * coroutines reach the drafter only through a weak pointer to m_self, so one that finishes after
 * the drafter is destroyed does nothing. draftForEditing, replyRecipients, quoteHTML and
 * sendingAccount build a composer's starting content from the summaries and bodies the outlet
 * exposes, and every outside effect goes through the Outlet callbacks.
 */
#include "Drafter.h"

#include "HTMLText.h"
#include "LocaleCalendar.h"
#include "Regex.h"

#include <QSet>

#include <unicode/datefmt.h>
#include <unicode/locid.h>

namespace {

constexpr double draftToastSeconds = 4;
const QString draftAlertIcon = u"alert-circle"_qs;

// Only these kinds start from an existing message's body, so only they may wait for it, and new
// mail opens at once.
bool needsBody(ComposeRequest::Kind kind)
{
    return kind == ComposeRequest::Kind::reply || kind == ComposeRequest::Kind::replyAll
        || kind == ComposeRequest::Kind::forward || kind == ComposeRequest::Kind::draft;
}

// A held body from a failed download carries loadError, and a missing loadError counts as fine.
bool usable(const MessageBody *body)
{
    return body && !body->loadError.value_or(false);
}

} // namespace

Drafter::Drafter(Outlet outlet)
    : m_outlet(std::move(outlet))
{
}

void Drafter::compose(ComposeRequest::Kind kind, const std::optional<QString> &messageID, const QString &to,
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
    compose(std::move(request));
}

void Drafter::compose(ComposeRequest request)
{
    if (request.messageID && needsBody(request.kind)) {
        const QString id = *request.messageID;
        const MessageBody *held = m_outlet.heldBody(id);
        // Disk is read only when memory has no usable body.
        const bool inMemory = usable(held);
        std::optional<MessageBody> stored;
        if (!inMemory)
            stored = m_outlet.storedBody(id);
        // The composer is deferred only for a body found nowhere whose account can download it.
        // Any other case opens now with whatever is there.
        if (!inMemory && !stored) {
            const MessageTable &messages = m_outlet.messages();
            const auto summary = messages.constFind(id);
            if (summary != messages.cend() && m_outlet.canDownload(summary->accountID)) {
                m_outlet.toast(u"Loading the message…"_qs, u"mail-receive-01"_qs, 2);
                // The coroutine takes its own copy of the request, and the composer opens after
                // the download ends.
                composeWhenLoaded(m_self, request);
                return;
            }
        }
        // A disk body goes into memory only when memory held nothing, so a held failed download is
        // not overwritten here.
        if (stored && !held)
            m_outlet.holdBody(id, *stored);
    }
    m_outlet.openComposer(request, std::nullopt);
}

QCoro::Task<void> Drafter::composeWhenLoaded(Self self, ComposeRequest request)
{
    // Started before the first await: the drafter is there.
    QCoro::Task<std::optional<MessageBody>> loading = (*self.lock())->m_outlet.ensureBody(*request.messageID);
    // From here the drafter may have been destroyed, so it is reached only through the weak
    // pointer.
    co_await std::move(loading);
    // The window opens whether the download worked or not; the composer quotes what the store has.
    if (const std::shared_ptr<Drafter *const> drafter = self.lock())
        (*drafter)->m_outlet.openComposer(request, std::nullopt);
}

std::optional<InlineReplyRequest> Drafter::reply(const MessageSummary &message, bool all, bool readerShows,
                                                 const std::optional<InlineReplyRequest> &current)
{
    if (isDraft(message)) {
        editDraft(message.id);
        return std::nullopt;
    }
    if (!readerShows) {
        compose(all ? ComposeRequest::Kind::replyAll : ComposeRequest::Kind::reply, message.id);
        return std::nullopt;
    }
    // With a reader shown nothing opens here. The caller shows the returned card, which keeps the
    // text of a card already open while `all` changes.
    return InlineReplyRequest{all, current ? current->text : QString()};
}

bool Drafter::isDraft(const MessageSummary &message) const
{
    // Either the flag or the folder role is enough, so an unflagged message in Drafts still
    // counts.
    return message.isDraft || m_outlet.role(message) == FolderRole::drafts;
}

void Drafter::editDraft(const QString &id)
{
    const MessageTable &messages = m_outlet.messages();
    const auto found = messages.constFind(id);
    if (found == messages.cend())
        return;
    const MessageSummary summary = *found;
    std::optional<MessageBody> body;
    if (const MessageBody *held = m_outlet.heldBody(id); usable(held))
        body = *held;
    if (!body) {
        // A disk body marked as a failed download is dropped, so it is never taken for the draft's
        // content.
        body = m_outlet.storedBody(id);
        if (body && !usable(&*body))
            body.reset();
        // The coroutine later opens the draft or shows the failure toast.
        if (!body && m_outlet.canDownload(summary.accountID)) {
            editDraftWhenLoaded(m_self, id);
            return;
        }
        if (body)
            m_outlet.holdBody(id, *body);
    }
    const Account *owner = m_outlet.account(summary.accountID);
    // A sample account's draft opens from its summary alone, because draftForEditing falls back to
    // the preview. Any other draft without a body stops here.
    if (!body && !(owner && owner->isDemo)) {
        m_outlet.toast(u"Couldn’t open the full draft. Check the connection and try again."_qs, draftAlertIcon,
                       draftToastSeconds);
        return;
    }
    openDraft(summary, body);
}

QCoro::Task<void> Drafter::editDraftWhenLoaded(Self self, QString id)
{
    // Started before the first await: the drafter is there.
    QCoro::Task<std::optional<MessageBody>> loading = (*self.lock())->m_outlet.ensureBody(id);
    const std::optional<MessageBody> body = co_await std::move(loading);
    const std::shared_ptr<Drafter *const> drafter = self.lock();
    if (!drafter)
        co_return;
    const Outlet &outlet = (*drafter)->m_outlet;
    const MessageTable &messages = outlet.messages();
    // The summary is looked up again after the wait because the table may have changed. A draft
    // removed meanwhile ends in the same toast as a failed download.
    const auto found = messages.constFind(id);
    if (!body || !usable(&*body) || found == messages.cend()) {
        outlet.toast(u"Couldn't open the draft: it didn't download. Check the connection and try again."_qs,
                     draftAlertIcon, draftToastSeconds);
        co_return;
    }
    (*drafter)->openDraft(*found, body);
}

void Drafter::openDraft(const MessageSummary &summary, const std::optional<MessageBody> &body)
{
    ComposeRequest request;
    request.kind = ComposeRequest::Kind::draft;
    // The request carries only the kind, and everything else comes from the restored message.
    m_outlet.openComposer(request, draftForEditing(summary, body));
}

OutgoingMessage Drafter::draftForEditing(const MessageSummary &summary, const std::optional<MessageBody> &body) const
{
    OutgoingMessage message;
    message.accountID = summary.accountID;
    message.from = summary.from;
    message.to = summary.to;
    message.cc = summary.cc;
    message.subject = summary.subject;
    message.bcc = summary.bcc;
    // The summary's bcc is only the fallback, and the first Bcc header, matched in any case,
    // replaces it.
    if (body) {
        // Drafts keep their Bcc in the stored header, which the summary does not carry.
        for (const HeaderField &field : body->headers) {
            if (field.name.compare(u"Bcc", Qt::CaseInsensitive) == 0) {
                message.bcc = MailAddress::parseList(field.value);
                break;
            }
        }
    }
    // HTML is preferred and cut down to its body content. Otherwise the plain text, or the preview
    // when there is no body, is turned into HTML. The text part uses the same text-or-preview
    // fallback even when HTML exists.
    if (body && body->html)
        message.html = stripDocument(*body->html);
    else
        message.html = HTMLText::fromText(body && body->text ? *body->text : summary.preview);
    message.text = body && body->text ? *body->text : summary.preview;
    if (body)
        message.attachments = body->attachments;
    message.inReplyTo = summary.inReplyTo;
    message.references = summary.references;
    message.sendAt = m_outlet.now();
    message.draftUID = summary.uid;
    // A validity of 0 means the folder was never seen, so the field stays unset.
    if (const quint32 validity = m_outlet.uidValidity(summary))
        message.draftUIDValidity = validity;
    // Finds the answered message by its Message-ID within the same account, and the first match
    // wins. With no match replyToMessageID stays unset.
    if (summary.inReplyTo) {
        for (const MessageSummary &each : m_outlet.messages()) {
            if (each.accountID == summary.accountID && each.messageID == *summary.inReplyTo) {
                message.replyToMessageID = each.id;
                break;
            }
        }
    }
    return message;
}

const Account *Drafter::sendingAccount(const std::optional<QString> &messageID) const
{
    // Each step counts only if it resolves to a known account. For example, with no messageID, no
    // shown mailbox, no focus and only unknown workspace ids, the first non-sample account is
    // chosen.
    if (messageID) {
        const MessageTable &messages = m_outlet.messages();
        const auto summary = messages.constFind(*messageID);
        if (summary != messages.cend()) {
            if (const Account *found = m_outlet.account(summary->accountID))
                return found;
        }
    }
    if (const std::optional<QString> shown = m_outlet.shownAccountID()) {
        if (const Account *found = m_outlet.account(*shown))
            return found;
    }
    if (const Account *found = m_outlet.focusedAccount())
        return found;
    for (const QString &id : m_outlet.workspaceAccountIDs()) {
        if (const Account *found = m_outlet.account(id))
            return found;
    }
    const QList<Account> &accounts = m_outlet.accounts();
    for (const Account &each : accounts) {
        if (!each.isDemo)
            return &each;
    }
    // The first account is returned when all accounts are samples, and null when there are none.
    return accounts.isEmpty() ? nullptr : &accounts.first();
}

Drafter::ReplyRecipients Drafter::replyRecipients(const MessageSummary &message, bool all) const
{
    // Mail the user sent goes to the same people again, nobody left out.
    if (m_outlet.isMine(message.from))
        return {message.to, all ? message.cc : QList<MailAddress>()};

    ReplyRecipients reply;
    // Reply-To replaces From whenever it has any address.
    reply.to = message.replyTo.isEmpty() ? QList<MailAddress>{message.from} : message.replyTo;
    if (!all)
        return reply;
    QSet<QString> taken;
    for (const MailAddress &address : reply.to)
        taken.insert(address.email.toLower());
    for (const QList<MailAddress> *list : {&message.to, &message.cc}) {
        for (const MailAddress &address : *list) {
            const QString key = address.email.toLower();
            if (m_outlet.isMine(address) || taken.contains(key))
                continue;
            taken.insert(key);
            reply.cc.append(address);
        }
    }
    return reply;
}

QString Drafter::quoteHTML(const MessageSummary &message) const
{
    QString quoted;
    const MessageBody *held = m_outlet.heldBody(message.id);
    // A body that failed to download is never quoted as its error text.
    if (usable(held) && held->html)
        quoted = stripDocument(*held->html);
    else if (usable(held) && held->text)
        quoted = HTMLText::fromText(*held->text);
    else
        quoted = HTMLText::fromText(message.preview);

    // The date is never relative and the sender is escaped. The quoted part is inserted as is,
    // being either HTML already or built by HTMLText.
    return u"<br><br><div class=\"fc-quote-head\">On "_qs + localDate(message.date, false) + u", "_qs
        + HTMLText::escape(message.from.plain()) + u" wrote:</div>"_qs
        + u"<blockquote type=\"cite\" style=\"margin:0 0 0 .8ex;border-left:2px solid #d0d0d0;"
          "padding-left:1ex;color:#555\">"_qs
        + quoted + u"</blockquote>"_qs;
}

QString Drafter::stripDocument(const QString &html)
{
    // The lazy match spans newlines, so each script block is removed on its own.
    static const Regex scripts(u"<script[\\s\\S]*?</script>"_qs, Regex::CaseInsensitive);
    QString content = html;
    // Content starts after the '>' that closes the first "<body" tag; open + 5 skips that tag
    // name. If no '>' follows, nothing is cut from the front. For example, "<html><body
    // class=x>Hi</body></html>" gives "Hi".
    if (const qsizetype open = content.indexOf(u"<body"_qs, 0, Qt::CaseInsensitive); open >= 0) {
        if (const qsizetype close = content.indexOf(u'>', open + 5); close >= 0)
            content = content.mid(close + 1);
    }
    // The search runs after the front cut, so the first "</body>" left ends the content.
    if (const qsizetype end = content.indexOf(u"</body>"_qs, 0, Qt::CaseInsensitive); end >= 0)
        content.truncate(end);
    return scripts.replaceAll(content, QString());
}

QString Drafter::localDate(double date, bool relativeDays)
{
    using Style = icu::DateFormat::EStyle;
    // The locale and both formatters are built on the first call and kept, so a later locale
    // change is not picked up.
    static const icu::Locale locale(LocaleCalendar::currentLocaleID().toUtf8().constData());
    static const std::unique_ptr<icu::DateFormat> plain(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    static const std::unique_ptr<icu::DateFormat> relative(
        icu::DateFormat::createDateTimeInstance(Style(icu::DateFormat::kMedium | icu::DateFormat::kRelative),
                                                icu::DateFormat::kShort, locale));
    const icu::DateFormat *format = relativeDays ? relative.get() : plain.get();
    // A formatter that ICU failed to create yields an empty string.
    return format ? LocaleCalendar::current().format(*format, date) : QString();
}
