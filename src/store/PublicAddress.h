#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Which hosts requests triggered by mail content may reach: the public internet only, never this
// machine, its link or a private network (a sender must not steer our requests at a router's admin
// page or a local service).
namespace PublicAddress {

using Policy = std::function<bool(const QHostAddress &)>;
// The addresses a name stands for; empty when it stands for nothing. Runs off the main thread.
using Resolver = std::function<QList<QHostAddress>(const QString &)>;

bool isPublic(const QHostAddress &address);
// The system's lookup; an address literal stands for itself.
QList<QHostAddress> lookUp(const QString &host);
// The addresses to connect to for `host`, in the resolver's order: every address it stands for, when
// each passes `allowed` (so that a name cannot point a request past the policy); none otherwise. A
// second lookup could answer differently (a zero-lifetime DNS answer turned to a local address), so
// requests go to these addresses and no other; the next is tried when one cannot be connected to
// (a name with an IPv6 and an IPv4 address on a network that carries only one of them).
QCoro::Task<QList<QHostAddress>> checkedAddresses(QString host, Policy allowed, Resolver resolve = lookUp);
// Whether a request failed without ever reaching the address, so that the next address may have it,
// a POST included: nothing of it was sent.
bool neverConnected(QNetworkReply::NetworkError error);
// A request for an address taken from mail, sent to `address`, which checkedAddress gave for the
// URL's host; the Host field and the TLS name stay the URL's. No cookies and no cache, and no
// redirect followed on its own, so that every hop is checked first. A transfer that stalls for
// `stallMs` ends.
QNetworkRequest request(const QUrl &url, const QHostAddress &address, int stallMs);

} // namespace PublicAddress
