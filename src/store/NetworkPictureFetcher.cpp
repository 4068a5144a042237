/*
 * Fetches one picture over http or https, following redirects only where the caller's rule allows
 * and at most maxRedirects of them. Each hop resolves its host to addresses the policy allows and
 * tries them one at a time until one connects. BoundedReply limits each reply by size and time; a
 * failure, an oversize body, a refused redirect or a request with no answer yields nothing rather
 * than an error.
 */
#include "NetworkPictureFetcher.h"

#include "BoundedReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

NetworkPictureFetcher::NetworkPictureFetcher() : m_network(std::make_unique<QNetworkAccessManager>())
{
    // No cookies are kept or sent and no cache is read or written.
    m_network->setCookieJar(nullptr);
    m_network->setCache(nullptr);
}

NetworkPictureFetcher::~NetworkPictureFetcher() = default;

QByteArray NetworkPictureFetcher::userAgent()
{
    return QByteArrayLiteral("Wrenfield/1.0 (mail client; sender pictures)");
}

QCoro::Task<std::optional<PictureFetcher::Answer>> NetworkPictureFetcher::get(QUrl url, qint64 maxBytes,
                                                                              RedirectRule mayFollow)
{
    // Hop 0 is the first request, so the loop allows maxRedirects redirects after it; one more
    // falls out of the loop to nothing.
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
            co_return std::nullopt;
        const QList<QHostAddress> addresses =
            co_await PublicAddress::checkedAddresses(url.host(), addressAllowed, resolver);
        QPointer<QNetworkReply> reply;
        bool tooLarge = false;
        // An empty address list leaves reply null, and the hop ends in nothing below.
        for (const QHostAddress &address : addresses) {
            QNetworkRequest request = PublicAddress::request(url, address, stallMs);
            request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
            reply = m_network->get(request);
            const BoundedReply bound(reply, maxBytes, resourceMs);
            co_await qCoro(reply.get()).waitForFinished();
            // The QPointer turns null if the reply was destroyed while waiting; deleteLater keeps
            // it readable until control returns to the event loop.
            if (!reply)
                co_return std::nullopt;
            reply->deleteLater();
            tooLarge = bound.tooLarge();
            // Only a failure to connect at all moves on to the next address; any answer, even an
            // error status, ends the search.
            if (!PublicAddress::neverConnected(reply->error()))
                break;
        }
        if (!reply)
            co_return std::nullopt;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (tooLarge)
            co_return std::nullopt;
        if (status >= 300 && status < 400) {
            const QUrl next = url.resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
            if (!next.isValid() || !mayFollow || !mayFollow(next))
                co_return std::nullopt;
            url = next;
            continue;
        }
        if (reply->error() != QNetworkReply::NoError && status == 0)
            co_return std::nullopt;
        Answer answer;
        answer.status = status;
        // Reading one byte past the limit tells a body of exactly maxBytes from a longer one.
        answer.body = reply->read(maxBytes + 1);
        if (answer.body.size() > maxBytes)
            co_return std::nullopt;
        answer.mimeType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        answer.finalUrl = url;
        co_return answer;
    }
    co_return std::nullopt;
}
