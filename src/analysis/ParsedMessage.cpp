#include "ParsedMessage.h"

#include "Flowed.h"
#include "HeaderValue.h"
#include "MIMEParser.h"
#include "Regex.h"

#include <QSet>
#include <QUrl>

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

// A URL as a Content-Location or a page writes it, resolved against an absolute `base`; as written
// when there is none, so that relative locations still match their references.
QString resolved(const QString &base, const QString &location)
{
    const QUrl baseURL(base);
    if (base.isEmpty() || !baseURL.isValid() || baseURL.isRelative())
        return location;
    return baseURL.resolved(QUrl(location)).toString();
}

// A URL header field's value: RFC 2557 lets it be folded, and blanks are no part of it.
QString headerURL(QStringView field)
{
    QString url = field.toString();
    url.removeIf([](QChar c) { return c.isSpace(); });
    if (url.size() > 1 && url.front() == u'"' && url.back() == u'"')
        url = url.sliced(1, url.size() - 2);
    return url;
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
    // What relative Content-Locations inside the part being walked resolve against, and the HTML's own.
    QString base;
    QString htmlBase;
    // Pictures kept under their Content-Location.
    QSet<QString> located;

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
            const QString outer = base;
            base = baseOf(part);
            for (const auto &child : part.children)
                walk(*child);
            base = outer;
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
            // A location is no content id: a picture the page does not show is a file as any other.
            if (located.contains(candidate.contentID))
                candidate.attachment.contentID.reset();
            result.attachments.insert(candidate.position + inserted,
                                      {std::move(candidate.attachment), std::move(candidate.bytes)});
            ++inserted;
        }
    }

    // References of the HTML to a located picture, in the attributes and CSS that show pictures, made
    // "cid:" references: from here on such a picture is one more inline part.
    void pointAtLocatedParts()
    {
        if (located.isEmpty() || !result.html)
            return;
        static const Regex address(uR"(((?:\bsrc|\bbackground|\bposter)\s*=\s*["']?|url\(\s*["']?)([^"'\s>)]+))"_qs,
                                   Regex::CaseInsensitive);
        const QString &html = *result.html;
        QString out;
        qsizetype copied = 0;
        for (const Regex::Match &match : address.matchAll(html)) {
            const QString location = resolved(htmlBase, match.captured(2).replace(u"&amp;"_qs, u"&"_qs));
            if (!located.contains(location))
                continue;
            out += QStringView(html).sliced(copied, match.start(2) - copied);
            out += ParsedMessage::reference(location);
            copied = match.end(2);
        }
        if (copied == 0)
            return;
        out += QStringView(html).sliced(copied);
        result.html = std::move(out);
    }

private:
    // The base a part gives what it holds: its own location against the enclosing base.
    QString baseOf(const MIMEPart &part) const
    {
        std::optional<QString> field = part.headers.value(u"Content-Location");
        if (!field)
            field = part.headers.value(u"Content-Base");
        return field ? resolved(base, headerURL(*field)) : base;
    }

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
        if (htmlCandidate && !result.html) {
            result.html = htmlCandidate->text();
            htmlBase = baseOf(*htmlCandidate);
        }
        if (plainCandidate && !result.text)
            result.text = plain(*plainCandidate);
    }

    void walkLeaf(const MIMEPart &part)
    {
        std::optional<QString> contentID;
        if (const std::optional<QString> field = part.headers.value(u"Content-ID"))
            contentID = contentIDOf(*field);
        if (!contentID && part.contentType.startsWith(u"image/")) {
            if (const std::optional<QString> field = part.headers.value(u"Content-Location")) {
                const QString location = resolved(base, headerURL(*field));
                if (!location.isEmpty()) {
                    contentID = location;
                    located.insert(location);
                }
            }
        }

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
            if (result.html) {
                result.html->append(part.text());
            } else {
                result.html = part.text();
                htmlBase = baseOf(part);
            }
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
    walker.pointAtLocatedParts();
    walker.offerUnshownPictures();
    result.headers = root.headers;
    return result;
}

QString ParsedMessage::reference(const QString &contentID)
{
    // RFC 2392 writes a content id URL-encoded: a quote or a space would end the attribute and start
    // another, and "?", "#" or "%" would end or change the address.
    return u"cid:"_qs + QString::fromLatin1(QUrl::toPercentEncoding(contentID, "@"));
}
