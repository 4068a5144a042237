/*
 * Decides each request from its resource type, URL scheme and the current rule list, and blocks
 * whatever that decision refuses.
 */
#include "ReaderRequestInterceptor.h"

#include "ReaderSchemeHandler.h"

bool ReaderRequestInterceptor::allows(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type,
                                      std::optional<ReaderRules::Kind> rules)
{
    using Info = QWebEngineUrlRequestInfo;
    // A top-frame load may only go to a reader page, and this is checked before any scheme rule
    // applies.
    if (type == Info::ResourceTypeMainFrame)
        return ReaderSchemeHandler::isPage(url);
    // Hyperlink auditing is off, but a ping or a policy report would still tell a sender the mail was read.
    if (type == Info::ResourceTypePing || type == Info::ResourceTypeCspReport)
        return false;
    const QString scheme = url.scheme();
    if (scheme == u"data" || scheme == u"blob" || scheme == u"about")
        return true;
    if (scheme == ReaderSchemeHandler::pageScheme)
        return url.host() == ReaderSchemeHandler::pageHost;
    if (scheme == ReaderSchemeHandler::partScheme)
        return true;
    // With no rule list, every remote address loads. Otherwise the fully encoded URL is matched
    // against the chosen list.
    if (scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss")
        return !rules || !ReaderRules::blocks(*rules, url.toString(QUrl::FullyEncoded));
    return false;
}

void ReaderRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allows(info.requestUrl(), info.resourceType(), m_rules))
        info.block(true);
}
