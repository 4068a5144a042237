#pragma once

#include "PublicAddress.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// The one-click unsubscribe request of RFC 8058: a POST of "List-Unsubscribe=One-Click" to the list's
// https address, without cookies or cache. The address comes from mail, so the request goes only to
// public hosts, and a redirect is followed only to another public https address.
class OneClickUnsubscribe {
public:
    OneClickUnsubscribe();
    ~OneClickUnsubscribe();

    // Whether the address can take a one-click request at all: https with a host (RFC 8058 section 3.1).
    static bool eligible(const QUrl &url);
    // Nothing when the list's server took the request (a status from 200 to 399); otherwise why not, as
    // the end of the sentence "Couldn't unsubscribe: ".
    QCoro::Task<std::optional<QString>> post(QUrl url);

    // Whether a host's address may be connected to; by default public addresses only. Tests that serve
    // on loopback widen it, and only there.
    PublicAddress::Policy addressAllowed = &PublicAddress::isPublic;
    // How a host's addresses are found; tests stand in for DNS here.
    PublicAddress::Resolver resolver = &PublicAddress::lookUp;

    static constexpr int timeoutMs = 60'000;
    // Enough for a move to another host or path; more is a loop.
    static constexpr int maxRedirects = 5;

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
};
