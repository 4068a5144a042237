/*
 * Turns a request head into a LoopbackRequest. It reads only the request line, requires the exact
 * method "GET", resolves the target against a fixed base and splits the query into percent-decoded
 * name/value pairs.
 */
#include "LoopbackRequest.h"

#include <QStringList>
#include <QUrl>

LoopbackRequest LoopbackRequest::parse(const QByteArray &head)
{
    LoopbackRequest request;
    // With no CR or LF, the whole head counts as the request line.
    qsizetype lineEnd = head.size();
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] == '\r' || head[i] == '\n') {
            lineEnd = i;
            break;
        }
    }
    const QString requestLine = QString::fromUtf8(head.left(lineEnd));
    const QStringList parts = requestLine.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.at(0) != u"GET"_qs)
        return request;
    request.isGet = true;

    const QUrl target = QUrl(u"http://localhost/"_qs).resolved(QUrl(parts.at(1), QUrl::StrictMode));
    if (!target.isValid())
        return request;
    // '+' stays a plus: only percent-escapes are decoded.
    const QStringList pairs = target.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        // "a%2Bb" decodes to "a+b". A pair without '=' gets an empty value, and a repeated name
        // keeps its last value because insert replaces.
        const qsizetype equals = pair.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding(pair.left(equals < 0 ? pair.size() : equals).toUtf8());
        const QString value = equals < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
        request.query.insert(name, value);
    }
    return request;
}
