/*
 * Decides recursively whether a BODYSTRUCTURE value holds an attachment. A list whose first
 * element is itself a list is multipart, and each child part is checked in turn. A single part is
 * judged by its type, its subtype and any disposition list.
 */
#include "BodyStructure.h"

namespace BodyStructure {

namespace {

// The tokenizer already refuses deeper lists; the bound here keeps the function safe on values
// built any other way.
constexpr int maxDepth = 100;

QString lowerText(const IMAPValue &value)
{
    return value.text().value_or(QString()).toLower();
}

bool scanAt(const IMAPValue &value, int depth)
{
    // The depth guard stops recursion at maxDepth, and any non-list value counts as no attachment.
    if (depth > maxDepth || !value.isList())
        return false;
    const auto &e = value.elements();
    if (e.isEmpty())
        return false;
    // In a multipart, the trailing non-list elements, such as the subtype, are skipped.
    if (e[0].isList()) {
        for (const auto &part : e) {
            if (part.isList() && scanAt(part, depth + 1))
                return true;
        }
        return false;
    }
    const QString type = lowerText(e[0]);
    const QString subtype = e.size() > 1 ? lowerText(e[1]) : QString();
    // Any later list whose first element is "attachment" counts. ("inline" ("filename" "a.pdf"))
    // also counts, except on an image part.
    for (qsizetype i = 2; i < e.size(); ++i) {
        const auto &d = e[i].elements();
        if (!e[i].isList() || d.isEmpty())
            continue;
        const QString first = lowerText(d[0]);
        if (first == u"attachment"_qs)
            return true;
        if (d.size() >= 2 && first == u"inline"_qs && d[1].isList() && type != u"image"_qs) {
            for (const auto &p : d[1].elements()) {
                if (lowerText(p) == u"filename"_qs)
                    return true;
            }
        }
    }
    // Application, audio and video parts count, except signatures and calendar files;
    // message/rfc822 counts as a forwarded mail.
    if (type == u"application"_qs || type == u"audio"_qs || type == u"video"_qs)
        return subtype != u"pkcs7-signature"_qs && subtype != u"pgp-signature"_qs && subtype != u"ics"_qs;
    if (type == u"message"_qs)
        return subtype == u"rfc822"_qs;
    return false;
}

} // namespace

bool scan(const IMAPValue &value)
{
    return scanAt(value, 0);
}

} // namespace BodyStructure
