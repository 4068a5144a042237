/*
 * Turns one FETCH answer into a MessageSummary. Flags are lower-cased, the header section is
 * parsed, and header and text sections are joined into a raw message whose text part, or HTML
 * reduced to text, feeds the preview. Plain fields come from headers and fetch values. Only inbox,
 * archive, spam and other folders then get classification, code and sign-in link detection, the
 * needs-reply check, a tracker count and the new-sender mark.
 */
#include "FetchSummary.h"

#include "BodyStructure.h"
#include "CodeDetector.h"
#include "FolderDiscovery.h"
#include "Graphemes.h"
#include "HTMLText.h"
#include "HeaderBlock.h"
#include "MIMEWords.h"
#include "MailDate.h"
#include "MessagePreview.h"
#include "ParsedMessage.h"
#include "Regex.h"
#include "ReplyDetector.h"
#include "SmartInbox.h"
#include "TrackerCounter.h"

namespace FetchSummary {

namespace {

// HTML-only mail: the preview needs only its first words.
constexpr qsizetype previewHTMLLimit = 1200;
// Mail older than this no longer asks for a reply.
constexpr double replyWindowSeconds = 14 * 24 * 3600;
// Below this many known senders every sender would count as new.
constexpr qsizetype newSenderMinimum = 20;

// Strips any of `characters` from both ends only; text made only of them yields an empty string.
QString trimmed(const QString &text, QStringView characters)
{
    qsizetype start = 0, end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Keeps only the first id. "<a@x> <b@y>" trims to "a@x> <b@y" and splits at '>' into "a@x" and "
// <b@y", so "a@x" is returned; a value that trims to nothing gives nothing.
std::optional<QString> inReplyTo(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QStringList pieces = trimmed(*value, u"<> \t").split(u'>', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString first = trimmed(pieces.first(), u"< ");
    return first.isEmpty() ? std::nullopt : std::optional<QString>(first);
}

// Commas, spaces and tabs all split ids, so "<a@x>,<b@y>" gives "a@x" and "b@y"; order and
// duplicates are kept.
QList<QString> references(const QString &value)
{
    static const Regex separators(u"[ \\t,]"_qs);
    QList<QString> ids;
    for (const QString &piece : separators.replaceAll(value, u" "_qs).split(u' ', Qt::SkipEmptyParts)) {
        const QString id = trimmed(piece, u"<> ");
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

// Every form of sign-in code holds a digit or a hyphen (the numeric forms a digit of any script):
// plain ASCII text with neither cannot hold one, and the detector's keyword scan is skipped.
bool mayHoldCode(QStringView subject, QStringView text)
{
    for (QStringView part : {subject, text}) {
        for (QChar c : part) {
            // A single hyphen or non-ASCII unit anywhere in subject or preview is enough, so text
            // with any accented letter always reaches the detector.
            const char16_t u = c.unicode();
            if (u >= 0x80 || u == u'-' || (u >= u'0' && u <= u'9'))
                return true;
        }
    }
    return false;
}

// Folders of any other role, such as sent, drafts or trash, get only the plain fields.
bool rolesWithConclusions(FolderRole role)
{
    return role == FolderRole::inbox || role == FolderRole::archive || role == FolderRole::spam
           || role == FolderRole::other;
}

} // namespace

QString messageID(const QString &accountID, const QString &rawPath, quint32 uid)
{
    return accountID + QChar(1) + rawPath + QChar(1) + QString::number(uid);
}

std::optional<MessageSummary> summary(const FetchItem &item, const Folder &folder, const Account &account,
                                      const QSet<QString> &knownSenders, double now)
{
    const std::optional<quint32> uid = item.uid();
    if (!uid)
        return std::nullopt;

    // Flags are lower-cased so "\Seen" and "\seen" both mark the message seen.
    QSet<QString> flags;
    for (const QString &flag : item.flags())
        flags.insert(flag.toLower());
    // A missing header section parses as empty, so sender and subject fall back to their
    // placeholders below.
    const QByteArray headerBytes = item.section(u"BODY[HEADER"_qs).value_or(QByteArray());
    const HeaderBlock headers = HeaderBlock::parse(headerBytes);
    const QStringList labels = item.gmailLabels();

    MessageSummary s;
    const QList<MailAddress> from = MailAddress::parseList(headers.value(u"From").value_or(QString()));
    if (from.isEmpty())
        s.from = MailAddress{u"Unknown sender"_qs, QString()};
    else
        s.from = from.first();
    s.subject = MIMEWords::decode(headers.value(u"Subject").value_or(QString())).replace(u'\n', u' ');
    if (s.subject.isEmpty())
        s.subject = u"(No subject)"_qs;

    std::optional<QString> html;
    QString source;
    if (const auto text = item.section(u"BODY[TEXT]"_qs)) {
        // A header section ending in a single CRLF gets a second one, so the text starts after a
        // blank line.
        QByteArray raw = headerBytes;
        if (!raw.endsWith("\r\n\r\n"))
            raw += "\r\n";
        raw += *text;
        const ParsedMessage parsed = ParsedMessage::from(raw);
        html = parsed.html;
        // Plain text wins unless it is absent or empty; otherwise the HTML is turned into text,
        // with previewHTMLLimit as the limit.
        if (parsed.text && !parsed.text->isEmpty())
            source = *parsed.text;
        else if (parsed.html)
            source = HTMLText::toText(*parsed.html, previewHTMLLimit);
    }
    s.preview = MessagePreview::of(source);
    s.references = references(headers.value(u"References").value_or(QString()));
    s.messageID = trimmed(headers.value(u"Message-ID").value_or(QString()), u"<> \t");
    s.accountID = account.id;
    s.folderRawPath = folder.rawPath;
    s.uid = *uid;
    s.id = messageID(account.id, folder.rawPath, *uid);
    const auto date = MailDate::parse(headers.value(u"Date").value_or(QString()));
    s.date = date ? *date : item.internalDate().value_or(now);
    s.seen = flags.contains(u"\\seen"_qs);
    s.flagged = flags.contains(u"\\flagged"_qs);
    s.answered = flags.contains(u"\\answered"_qs);
    // Every message of a drafts folder counts as a draft, whether or not it carries the flag.
    s.isDraft = flags.contains(u"\\draft"_qs) || folder.role == FolderRole::drafts;
    s.inReplyTo = inReplyTo(headers.value(u"In-Reply-To"));
    s.to = MailAddress::parseList(headers.value(u"To").value_or(QString()));
    s.cc = MailAddress::parseList(headers.value(u"Cc").value_or(QString()));
    s.replyTo = MailAddress::parseList(headers.value(u"Reply-To").value_or(QString()));
    // A missing or non-numeric size is stored as 0.
    const auto size = item.values.value(u"RFC822.SIZE"_qs).toInt();
    s.size = size.value_or(0);
    s.hasAttachments = item.values.contains(u"BODYSTRUCTURE"_qs)
                       && BodyStructure::scan(item.values.value(u"BODYSTRUCTURE"_qs));
    s.gmailLabels = FolderDiscovery::visibleGmailLabels(labels);
    // Important when Gmail labels it so, when Importance is "high" in any case, or when X-Priority
    // starts with 1, as in "1 (Highest)".
    s.important = labels.contains(u"\\Important"_qs)
                  || headers.value(u"Importance").value_or(QString()).toLower() == u"high"
                  || headers.value(u"X-Priority").value_or(QString()).startsWith(u'1');
    s.listUnsubscribe = headers.value(u"List-Unsubscribe");
    // One-click needs both a List-Unsubscribe header and a List-Unsubscribe-Post that names
    // one-click.
    s.oneClickUnsubscribe = s.listUnsubscribe
                            && headers.value(u"List-Unsubscribe-Post").value_or(QString()).toLower().contains(
                                u"one-click");

    if (!rolesWithConclusions(folder.role))
        return s;

    s.category = SmartInbox::classify(s.from, s.subject, headers, s.preview, {});
    if (mayHoldCode(s.subject, s.preview))
        s.code = CodeDetector::code(s.subject, s.preview, false);
    // A sign-in link is an "http" or "https" URL of the HTML, or of the text without HTML.
    if (!s.code && QStringView(html ? *html : s.preview).contains(u"http"))
        s.magicLink = CodeDetector::magicLink(s.subject, html, s.preview);
    QSet<QString> own{account.email.toLower()};
    for (const MailAddress &alias : account.aliases)
        own.insert(alias.email.toLower());
    // With no To at all, the message counts as sent to the account. Otherwise it does when any To
    // or Cc address matches the account's address or an alias, case aside.
    bool toMe = s.to.isEmpty();
    for (const QList<MailAddress> *list : {&s.to, &s.cc})
        for (const MailAddress &address : *list)
            toMe = toMe || own.contains(address.email.toLower());
    // Answered mail is skipped, and so is mail dated 14 days (1,209,600 seconds) or more before
    // `now`.
    if (!s.answered && s.date > now - replyWindowSeconds)
        s.needsReply = ReplyDetector::needsReply(s.from, s.subject, s.preview, s.category, toMe);
    if (html)
        s.trackersBlocked = TrackerCounter::count(*html).trackers;
    // Needs more than 20 known senders, so with exactly 20 no sender is new; only Primary mail
    // from an unknown address is marked.
    s.isNewSender = !knownSenders.contains(s.from.email.toLower()) && s.category == InboxCategory::primary
                    && knownSenders.size() > newSenderMinimum;
    return s;
}

} // namespace FetchSummary
