#include "ReaderSchemeHandler.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

constexpr QStringView pagePrefix = u"/page/";
constexpr QStringView channelScriptPath = u"/qwebchannel.js";
// Under the page prefix, so the top frame may show it; no load's number ends in a name.
constexpr QStringView warmupPath = u"/page/warmup.html";

QUrl readerUrl(const QString &path)
{
    QUrl url;
    url.setScheme(ReaderSchemeHandler::pageScheme.toString());
    url.setHost(ReaderSchemeHandler::pageHost.toString());
    url.setPath(path);
    return url;
}

void reply(QWebEngineUrlRequestJob *job, const QByteArray &mimeType, const QByteArray &data)
{
    auto *buffer = new QBuffer(job); // the job owns the device
    buffer->setData(data);
    job->reply(mimeType, buffer);
}

} // namespace

void ReaderSchemeHandler::registerSchemes()
{
    // Secure, so that the page is a secure context; never LocalScheme, which makes sandboxed frames refuse
    // the page's own addresses and cid: altogether. cid: needs Path syntax to keep "cid:part@host" as written.
    QWebEngineUrlScheme page(pageScheme.toLatin1());
    page.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    page.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(page);
    QWebEngineUrlScheme part(partScheme.toLatin1());
    part.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    part.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(part);
}

bool ReaderSchemeHandler::isPage(const QUrl &url)
{
    return url.scheme() == pageScheme && url.host() == pageHost && url.path().startsWith(pagePrefix);
}

QUrl ReaderSchemeHandler::setPage(const QString &html)
{
    m_page = html.toUtf8();
    m_pagePath = pagePrefix.toString() + QString::number(++m_loads) + u".html"_qs;
    return readerUrl(m_pagePath);
}

QUrl ReaderSchemeHandler::warmupPage()
{
    return readerUrl(warmupPath.toString());
}

QByteArray ReaderSchemeHandler::servedType(const QByteArray &declared)
{
    static const QList<QByteArray> pictures{"image/png", "image/apng", "image/jpeg", "image/pjpeg", "image/gif",
                                            "image/webp", "image/bmp", "image/avif", "image/x-icon",
                                            "image/vnd.microsoft.icon"};
    const QByteArray type = declared.split(';').first().trimmed().toLower();
    return pictures.contains(type) ? type : QByteArrayLiteral("application/octet-stream");
}

void ReaderSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    if (url.scheme() == partScheme) {
        // The stored page writes content ids URL-encoded; a mail's own reference may too.
        const auto part = m_parts.constFind(QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8()));
        if (part != m_parts.cend()) {
            reply(job, servedType(part->mimeType), part->data);
            return;
        }
    } else if (url.scheme() == pageScheme && url.host() == pageHost) {
        if (!m_pagePath.isEmpty() && url.path() == m_pagePath) {
            reply(job, "text/html;charset=utf-8", m_page);
            return;
        }
        if (url.path() == warmupPath) {
            reply(job, "text/html;charset=utf-8", "<!DOCTYPE html><html><body style=\"font:13px sans-serif\">.</body></html>");
            return;
        }
        if (url.path() == channelScriptPath) {
            QFile script(u":/qtwebchannel/qwebchannel.js"_qs);
            if (script.open(QIODevice::ReadOnly)) {
                reply(job, "text/javascript", script.readAll());
                return;
            }
        }
    }
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}
