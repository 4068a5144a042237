#include "ParsedMessage.h"

#include "Flowed.h"
#include "HeaderValue.h"
#include "MIMEParser.h"

#include <QSet>

namespace {

// An inline picture that may also have to be offered as a file once the HTML is known.
struct InlineCandidate {
    qsizetype position = 0;
    QString contentID;
    Attachment attachment;
    QByteArray bytes;
};

// RFC 2045 section 7 writes "<id>"; senders add blanks inside the brackets too.
QString contentIDOf(QStringView id)
{
    const auto isTrimmed = [](QChar c) { return c == u'<' || c == u'>' || c == u' '; };
    while (!id.isEmpty() && isTrimmed(id.front()))
        id = id.sliced(1);
    while (!id.isEmpty() && isTrimmed(id.back()))
        id.chop(1);
    return id.toString();
}

// The content ids that "cid:" URLs of the HTML name. RFC 2392 writes them URL-encoded, so both the text as
// written and its percent-decoded form count.
QSet<QString> referencedContentIDs(const QString &html)
{
    QSet<QString> ids;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = html.indexOf(u"cid:", from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const QChar *cursor = html.constData() + at + 4;
        const QChar *end = html.constData() + html.size();
        const QChar *start = cursor;
        while (cursor < end && *cursor != u'"' && *cursor != u'\'' && *cursor != u'>' && *cursor != u'<'
               && *cursor != u')' && !cursor->isSpace())
            ++cursor;
        const QStringView written(start, cursor);
        ids.insert(written.toString());
        if (written.contains(u'%'))
            ids.insert(QString::fromUtf8(HeaderValue::percentDecode(written)));
        from = cursor - html.constData();
    }
    return ids;
}

// Bytes the caller keeps. An unencoded body is a slice of the whole message's buffer; a copy of its own
// lets the message go once the attachment is all that is needed.
QByteArray kept(QByteArray bytes)
{
    bytes.detach();
    return bytes;
}

class Walker
{
public:
    ParsedMessage &result;
    QList<InlineCandidate> candidates;
    // Which candidate's picture each content id holds in the end (-1: a picture with disposition
    // "attachment", which is listed anyway).
    QHash<QString, qsizetype> inlineOwner;

    explicit Walker(ParsedMessage &target)
        : result(target)
    {
    }

    // Recursion follows the tree, whose depth the parser bounds.
    void walk(const MIMEPart &part)
    {
        if (part.contentType == u"multipart/alternative") {
            walkAlternative(part);
            return;
        }
        if (part.contentType.startsWith(u"multipart/")) {
            for (const auto &child : part.children)
                walk(*child);
            return;
        }
        if (part.contentType == u"message/rfc822" && !part.children.isEmpty() && part.disposition != u"attachment") {
            walk(*part.children.first());
            return;
        }
        walkLeaf(part);
    }

    // Pictures a sender put inline but the HTML never shows (or a plain-text message could not show) would
    // otherwise be invisible, so they are offered as files too.
    void offerUnshownPictures()
    {
        if (candidates.isEmpty())
            return;
        const QSet<QString> referenced = result.html ? referencedContentIDs(*result.html) : QSet<QString>();
        qsizetype inserted = 0;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            InlineCandidate &candidate = candidates[i];
            const bool shown = inlineOwner.value(candidate.contentID, -2) == i && referenced.contains(candidate.contentID);
            if (shown)
                continue;
            result.attachments.insert(candidate.position + inserted,
                                      {std::move(candidate.attachment), std::move(candidate.bytes)});
            ++inserted;
        }
    }

private:
    static QString plain(const MIMEPart &part)
    {
        QString text = part.text();
        if (part.params.value(u"format"_qs).toLower() == u"flowed")
            text = Flowed::unwrap(text, part.params.value(u"delsp"_qs).toLower() == u"yes");
        text.replace(u"\r\n"_qs, u"\n"_qs);
        return text;
    }

    static Attachment attachmentFor(const MIMEPart &part, const std::optional<QString> &contentID, qsizetype size)
    {
        Attachment attachment;
        const std::optional<QString> name = part.filename();
        attachment.filename = name ? *name
                                   : (part.contentType == u"message/rfc822" ? u"Message.eml"_qs : u"Attachment"_qs);
        attachment.mimeType = part.contentType;
        attachment.size = size;
        attachment.contentID = contentID;
        attachment.isInline = part.disposition == u"inline";
        return attachment;
    }

    void walkAlternative(const MIMEPart &part)
    {
        const MIMEPart *htmlCandidate = nullptr;
        const MIMEPart *plainCandidate = nullptr;
        for (const auto &child : part.children) {
            if (child->contentType == u"text/html")
                htmlCandidate = child.get();
            else if (child->contentType == u"text/plain")
                plainCandidate = child.get();
            else if (child->contentType.startsWith(u"multipart/"))
                walk(*child);
        }
        if (htmlCandidate && !result.html)
            result.html = htmlCandidate->text();
        if (plainCandidate && !result.text)
            result.text = plain(*plainCandidate);
    }

    void walkLeaf(const MIMEPart &part)
    {
        std::optional<QString> contentID;
        if (const std::optional<QString> field = part.headers.value(u"Content-ID"))
            contentID = contentIDOf(*field);

        if (contentID && part.contentType.startsWith(u"image/")) {
            QByteArray bytes = kept(part.decodedBody());
            result.inlineParts.insert(*contentID, {part.contentType, bytes});
            if (part.disposition != u"attachment") {
                inlineOwner.insert(*contentID, candidates.size());
                candidates.append({result.attachments.size(), *contentID,
                                   attachmentFor(part, contentID, bytes.size()), std::move(bytes)});
                return;
            }
            inlineOwner.insert(*contentID, -1);
            result.attachments.append({attachmentFor(part, contentID, bytes.size()), std::move(bytes)});
            return;
        }

        if (part.isAttachment()) {
            QByteArray bytes = kept(part.decodedBody());
            result.attachments.append({attachmentFor(part, contentID, bytes.size()), std::move(bytes)});
            return;
        }

        if (part.contentType == u"text/html") {
            if (result.html)
                result.html->append(part.text());
            else
                result.html = part.text();
            return;
        }

        if (part.contentType.startsWith(u"text/")) {
            if (!result.text)
                result.text = plain(part);
            else if (!result.html)
                result.text->append(u"\n\n"_qs + plain(part));
        }
    }
};

} // namespace

ParsedMessage ParsedMessage::from(const QByteArray &raw)
{
    ParsedMessage result;
    const MIMEPart root = MIMEParser::parse(raw);
    Walker walker(result);
    walker.walk(root);
    walker.offerUnshownPictures();
    result.headers = root.headers;
    return result;
}
