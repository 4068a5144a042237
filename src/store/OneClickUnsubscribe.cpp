/*
 * Sends a one-click unsubscribe request to a list's https address and answers with a sentence
 * saying what went wrong, or nothing on success. The network manager is made on first use, without
 * cookies or cache. Each hop resolves the host to allowed addresses and tries them in turn until
 * one connects, then follows redirects up to maxRedirects, turning the POST into a GET unless the
 * redirect is a 307 or a 308.
 */
#include "OneClickUnsubscribe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

namespace {

const QByteArray oneClickBody = QByteArrayLiteral("List-Unsubscribe=One-Click");

} // namespace

OneClickUnsubscribe::OneClickUnsubscribe() = default;
OneClickUnsubscribe::~OneClickUnsubscribe() = default;

bool OneClickUnsubscribe::eligible(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

QCoro::Task<std::optional<QString>> OneClickUnsubscribe::post(QUrl url)
{
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setCookieJar(nullptr);
        m_network->setCache(nullptr);
    }
    bool asPost = true;
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        // Checked on every hop, so a redirect to plain http also ends the request.
        if (!eligible(url))
            co_return u"the list's address is not a secure web address."_qs;
        const QList<QHostAddress> addresses =
            co_await PublicAddress::checkedAddresses(url.host(), addressAllowed, resolver);
        if (addresses.isEmpty())
            co_return u"the list's address %1 is not on the public internet."_qs.arg(url.host());

        QPointer<QNetworkReply> reply;
        for (const QHostAddress &address : addresses) {
            QNetworkRequest request = PublicAddress::request(url, address, timeoutMs);
            if (asPost) {
                request.setHeader(QNetworkRequest::ContentTypeHeader,
                                  QByteArrayLiteral("application/x-www-form-urlencoded"));
                reply = m_network->post(request, oneClickBody);
            } else {
                reply = m_network->get(request);
            }
            co_await qCoro(reply.get()).waitForFinished();
            if (!reply)
                co_return u"the request was cancelled."_qs;
            reply->deleteLater();
            // Only a failed connection moves on to the next address.
            if (!PublicAddress::neverConnected(reply->error()))
                break;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means no HTTP answer came; a cancelled operation is reported as the server not
        // answering in time, anything else by Qt's error text.
        if (status == 0)
            co_return reply->error() == QNetworkReply::OperationCanceledError
                ? u"the list's server did not answer in time."_qs
                : reply->errorString();
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
        // A 3xx without a usable Location header falls through and counts as success below.
        if (status >= 300 && status < 400 && location.isValid() && !location.isEmpty()) {
            url = url.resolved(location);
            // 307 and 308 repeat the request as it was; the older codes turn it into a GET (RFC 9110
            // section 15.4), as browsers do.
            asPost = asPost && (status == 307 || status == 308);
            continue;
        }
        // Any 2xx, or a redirect with nowhere to go, means the list took the request.
        if (status >= 200 && status < 400)
            co_return std::nullopt;
        co_return u"the list's server answered with status %1."_qs.arg(status);
    }
    co_return u"the list's server sent the request round too many redirects."_qs;
}
