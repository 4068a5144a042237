/*
 * Builds sample reader inputs and messages and inspects rendered HTML with the Gumbo HTML5 parser.
 * eachElement parses a string and hands each element to a visitor, parent before children, and the
 * frame and handler queries are thin visitors over it. The account, avatar colours and initials
 * are fixed, so pages built from input() come out the same on every run.
 */
#include "ReaderPageFixture.h"

#include <gumbo.h>

#include <functional>

namespace ReaderPageFixture {

ReaderPageInput input()
{
    ReaderPageInput in;
    Account account;
    account.id = u"acc"_qs;
    account.email = u"me@example.org"_qs;
    account.name = u"Me"_qs;
    in.accounts = {account};
    in.targetLanguageName = u"English"_qs;
    in.targetLanguageFlag = u"🇬🇧"_qs;
    in.avatarColors = [](const QString &) { return std::pair<QColor, QColor>(QColor(1, 2, 3), QColor(4, 5, 6)); };
    // The initial is the first character of the display text, upper-cased, e.g. "Sender 3" gives
    // "S".
    in.initials = [](const MailAddress &address) { return address.display().left(1).toUpper(); };
    return in;
}

MessageSummary message(int n, bool seen)
{
    MessageSummary m;
    // The id joins account, folder and number with U+0001 separators, so each n gives a distinct
    // id.
    m.id = u"acc\u0001INBOX\u0001"_qs + QString::number(n);
    m.accountID = u"acc"_qs;
    m.from = {u"Sender %1"_qs.arg(n), u"sender%1@example.com"_qs.arg(n)};
    m.to = {{QString(), u"me@example.org"_qs}};
    m.subject = u"Subject %1"_qs.arg(n);
    m.preview = u"Preview %1"_qs.arg(n);
    // Messages are an hour apart from a fixed base: n = 2 gives 1.7e9 + 7200 seconds.
    m.date = 1.7e9 + n * 3600;
    m.seen = seen;
    return m;
}

MessageBody htmlBody(const QString &html)
{
    MessageBody body;
    body.html = html;
    return body;
}

MessageBody textBody(const QString &text)
{
    MessageBody body;
    body.text = text;
    return body;
}

namespace {

void walk(const GumboNode *node, const std::function<void(const GumboElement &)> &visit)
{
    // Text, comment and whitespace nodes are skipped; only elements reach the visitor and are
    // descended into.
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    visit(node->v.element);
    for (unsigned i = 0; i < node->v.element.children.length; ++i)
        walk(static_cast<const GumboNode *>(node->v.element.children.data[i]), visit);
}

} // namespace

void eachElement(const QString &html, const std::function<void(const GumboElement &)> &visit)
{
    const QByteArray utf8 = html.toUtf8();
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    walk(output->root, visit);
    // The parse tree is freed here, so a visitor must not keep pointers to the elements it was
    // given.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
}

QStringList frameDocuments(const QString &page)
{
    QStringList documents;
    eachElement(page, [&](const GumboElement &element) {
        // Gumbo has already decoded character references in the attribute value, which is why the
        // returned documents are unescaped.
        if (element.tag == GUMBO_TAG_IFRAME)
            if (const GumboAttribute *srcdoc = gumbo_get_attribute(&element.attributes, "srcdoc"))
                documents.append(QString::fromUtf8(srcdoc->value));
    });
    return documents;
}

QStringList handlerAttributes(const QString &html)
{
    QStringList handlers;
    eachElement(html, [&](const GumboElement &element) {
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            const QString name = QString::fromUtf8(attribute->name);
            // An HTML5 parser lowercases attribute names, so "ONCLICK" is caught too; markup
            // inside a srcdoc value is plain text here and is never parsed.
            if (name.startsWith(u"on"))
                handlers.append(name + u'=' + QString::fromUtf8(attribute->value));
        }
    });
    return handlers;
}

} // namespace ReaderPageFixture
