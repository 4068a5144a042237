/*
 * Renders a MIME tree as text, one line per part, depth-first with each parent before its
 * children. Each line holds the content type and disposition with their parameters sorted, the
 * transfer encoding, and short SHA-1 digests of the headers and raw body. mimeTreeText joins the
 * lines, and mimeTreeDepth reports the deepest nesting.
 */
#pragma once

#include "MIMEPart.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>

// A line per node of a MIME tree, indented by depth, so that two trees compare as text and a failure shows
// where they part.
inline void dumpMimeTree(const MIMEPart &part, int depth, QStringList &out)
{
    QStringList params;
    for (auto it = part.params.cbegin(); it != part.params.cend(); ++it)
        params.append(it.key() + u'=' + it.value());
    // Sorted so the line does not depend on the order in which the map yields its entries.
    std::sort(params.begin(), params.end());
    QStringList dispositionParams;
    for (auto it = part.dispositionParams.cbegin(); it != part.dispositionParams.cend(); ++it)
        dispositionParams.append(it.key() + u'=' + it.value());
    std::sort(dispositionParams.begin(), dispositionParams.end());
    QStringList headers;
    for (const HeaderField &field : part.headers.fields)
        headers.append(field.name + u": "_qs + field.value);
    // Indents two spaces per level. Headers and body appear only as the first 12 hex digits of
    // their SHA-1, with the body length in front. A missing transfer encoding prints as "-".
    out.append(QString(depth * 2, u' ') + part.contentType + u" ["_qs + params.join(u"; "_qs) + u"] "_qs
               + part.disposition + u" ["_qs + dispositionParams.join(u"; "_qs) + u"] "_qs
               + part.transferEncoding.value_or(u"-"_qs) + u" headers:"_qs
               + QString::fromLatin1(QCryptographicHash::hash(headers.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex().left(12))
               + u" body:"_qs + QString::number(part.rawBody.size()) + u':'
               + QString::fromLatin1(QCryptographicHash::hash(part.rawBody.view(), QCryptographicHash::Sha1).toHex().left(12)));
    for (const auto &child : part.children)
        dumpMimeTree(*child, depth + 1, out);
}

inline QString mimeTreeText(const MIMEPart &root)
{
    QStringList lines;
    dumpMimeTree(root, 0, lines);
    return lines.join(u'\n');
}

// A leaf gives 0; a root whose child has one child of its own gives 2.
inline int mimeTreeDepth(const MIMEPart &part)
{
    int deepest = 0;
    for (const auto &child : part.children)
        deepest = std::max(deepest, 1 + mimeTreeDepth(*child));
    return deepest;
}
