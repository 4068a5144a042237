#include "NetworkPictureFetcher.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

namespace {

bool refusedIPv4(quint32 a)
{
    const auto in = [a](quint32 net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return in(0x00000000, 8)      // "this" network
        || in(0x0A000000, 8)      // private (RFC 1918)
        || in(0x64400000, 10)     // carrier-grade NAT
        || in(0x7F000000, 8)      // loopback
        || in(0xA9FE0000, 16)     // link-local
        || in(0xAC100000, 12)     // private
        || in(0xC0A80000, 16)     // private
        || in(0xE0000000, 4)      // multicast
        || in(0xF0000000, 4);     // reserved and broadcast
}

// The addresses a host name stands for, looked up off the main thread.
QList<QHostAddress> resolve(const QString &host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return {literal};
    const QHostInfo info = QHostInfo::fromName(host);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
}

} // namespace

NetworkPictureFetcher::NetworkPictureFetcher() : m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setCookieJar(nullptr);
    m_network->setCache(nullptr);
}

NetworkPictureFetcher::~NetworkPictureFetcher() = default;

QByteArray NetworkPictureFetcher::userAgent()
{
    return QByteArrayLiteral("Wrenfield/1.0 (mail client; sender pictures)");
}

bool NetworkPictureFetcher::publicAddress(const QHostAddress &address)
{
    if (address.isNull() || address.isLoopback() || address.isLinkLocal() || address.isSiteLocal()
        || address.isUniqueLocalUnicast() || address.isMulticast() || address.isBroadcast())
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return !refusedIPv4(v4);
    return address.protocol() == QAbstractSocket::IPv6Protocol;
}

QCoro::Task<std::optional<PictureFetcher::Answer>> NetworkPictureFetcher::get(QUrl url, qint64 maxBytes,
                                                                              RedirectRule mayFollow)
{
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
            co_return std::nullopt;
        // Every address the name stands for must be allowed, so that a name cannot point a
        // request at this machine or the local network.
        const QList<QHostAddress> addresses = co_await QtConcurrent::run(resolve, url.host());
        if (addresses.isEmpty()
            || !std::all_of(addresses.cbegin(), addresses.cend(), [this](const QHostAddress &a) { return addressAllowed(a); }))
            co_return std::nullopt;

        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        request.setTransferTimeout(stallMs);
        QPointer<QNetworkReply> reply = m_network->get(request);
        bool tooLarge = false;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&tooLarge, reply, maxBytes] {
            if (reply->bytesAvailable() > maxBytes) {
                tooLarge = true;
                reply->abort();
            }
        });
        QTimer::singleShot(resourceMs, reply.get(), [reply] { reply->abort(); });
        co_await qCoro(reply.get()).waitForFinished();
        if (!reply)
            co_return std::nullopt;
        reply->deleteLater();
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
        answer.body = reply->read(maxBytes + 1);
        if (answer.body.size() > maxBytes)
            co_return std::nullopt;
        answer.mimeType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        answer.finalUrl = url;
        co_return answer;
    }
    co_return std::nullopt;
}
