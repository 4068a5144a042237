#pragma once

#include "PictureFetcher.h"
#include "PublicAddress.h"

#include <memory>

class QNetworkAccessManager;

// Picture downloads over the network: a manager of their own without cache or cookies, an honest
// User-Agent, bounded time and size, redirects followed only where the caller's rule allows, and
// never a connection to a loopback, link-local or private address.
class NetworkPictureFetcher : public PictureFetcher {
public:
    NetworkPictureFetcher();
    ~NetworkPictureFetcher() override;

    QCoro::Task<std::optional<Answer>> get(QUrl url, qint64 maxBytes, RedirectRule mayFollow) override;

    // Whether a host's address may be connected to; by default public addresses only. Tests that
    // serve on loopback widen it, and only there.
    PublicAddress::Policy addressAllowed = &PublicAddress::isPublic;
    // How a host's addresses are found; tests stand in for DNS here.
    PublicAddress::Resolver resolver = &PublicAddress::lookUp;

    static QByteArray userAgent();

    // A request that stalls this long ends; a whole transfer ends after resourceMs.
    static constexpr int stallMs = 6000;
    static constexpr int resourceMs = 10000;
    // Enough for a site's move to https and www; more is a loop or a detour.
    static constexpr int maxRedirects = 5;

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
};
