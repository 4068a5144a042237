/*
 * Checks whether a host's addresses may be reached by requests that mail content triggers, and
 * builds requests pinned to one checked address. Callers first get the vetted list from
 * checkedAddresses, then build a request per address with request(), moving to the next address
 * when neverConnected reports the failure.
 */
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

} // namespace

namespace PublicAddress {

QList<QHostAddress> lookUp(const QString &host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return {literal};
    const QHostInfo info = QHostInfo::fromName(host);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
}

bool isPublic(const QHostAddress &address)
{
    if (address.isNull() || address.isLoopback() || address.isLinkLocal() || address.isSiteLocal()
        || address.isUniqueLocalUnicast() || address.isMulticast() || address.isBroadcast())
        return false;
    // `mapped` is set for a plain IPv4 address and for an IPv4-mapped IPv6 one, so both go through
    // the same IPv4 ranges.
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return !refusedIPv4(v4);
    // Reached by an IPv6 address that passed the checks above; any other protocol is refused.
    return address.protocol() == QAbstractSocket::IPv6Protocol;
}

QCoro::Task<QList<QHostAddress>> checkedAddresses(QString host, Policy allowed, Resolver resolve)
{
    if (host.isEmpty())
        co_return QList<QHostAddress>();
    // The resolver runs on the thread pool, so a slow lookup does not hold up the caller's thread.
    QList<QHostAddress> addresses = co_await QtConcurrent::run(resolve, host);
    // One refused address empties the whole list; an empty answer passes all_of and stays empty.
    if (!std::all_of(addresses.cbegin(), addresses.cend(), [&allowed](const QHostAddress &a) { return allowed(a); }))
        addresses.clear();
    co_return addresses;
}

bool neverConnected(QNetworkReply::NetworkError error)
{
    // Each of these errors means the request was never sent to the address.
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError
        || error == QNetworkReply::UnknownNetworkError || error == QNetworkReply::TemporaryNetworkFailureError
        || error == QNetworkReply::NetworkSessionFailedError;
}

QNetworkRequest request(const QUrl &url, const QHostAddress &address, int stallMs)
{
    QUrl pinned = url;
    pinned.setHost(address.toString());
    QNetworkRequest made(pinned);
    // Only a host name needs the Host field and the TLS name; for an address literal the pinned
    // URL already carries them.
    if (QHostAddress(url.host()).isNull()) {
        made.setRawHeader("Host", (url.port() < 0 ? url.host(QUrl::FullyEncoded)
                                                  : url.host(QUrl::FullyEncoded) + u':' + QString::number(url.port()))
                                      .toLatin1());
        // The certificate is checked against the name, which the TLS handshake sends too.
        made.setPeerVerifyName(url.host());
    }
    // Redirects are not followed automatically, so the caller can check each hop before following
    // it.
    made.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    made.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    made.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    made.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    made.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    made.setTransferTimeout(stallMs);
    return made;
}

} // namespace PublicAddress
