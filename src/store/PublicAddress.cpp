#include "PublicAddress.h"

#include <QHostInfo>
#include <QList>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>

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

QList<QHostAddress> resolve(const QString &host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return {literal};
    const QHostInfo info = QHostInfo::fromName(host);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
}

} // namespace

namespace PublicAddress {

bool isPublic(const QHostAddress &address)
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

QCoro::Task<bool> hostAllowed(QString host, Policy allowed)
{
    if (host.isEmpty())
        co_return false;
    const QList<QHostAddress> addresses = co_await QtConcurrent::run(resolve, host);
    co_return !addresses.isEmpty()
        && std::all_of(addresses.cbegin(), addresses.cend(), [&allowed](const QHostAddress &a) { return allowed(a); });
}

QNetworkRequest request(const QUrl &url, int stallMs)
{
    QNetworkRequest made(url);
    made.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    made.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    made.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    made.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    made.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    made.setTransferTimeout(stallMs);
    return made;
}

} // namespace PublicAddress
