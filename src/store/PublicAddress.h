#pragma once

#include <QHostAddress>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// Which hosts requests triggered by mail content may reach: the public internet only, never this
// machine, its link or a private network (a sender must not steer our requests at a router's admin
// page or a local service).
namespace PublicAddress {

using Policy = std::function<bool(const QHostAddress &)>;

bool isPublic(const QHostAddress &address);
// Every address the name stands for passes `allowed` (looked up off the main thread), so that a name
// cannot point a request past the policy; false when the name stands for nothing.
QCoro::Task<bool> hostAllowed(QString host, Policy allowed);
// A request for an address taken from mail: no cookies and no cache, and no redirect followed on its
// own, so that every hop passes hostAllowed first. A transfer that stalls for `stallMs` ends.
QNetworkRequest request(const QUrl &url, int stallMs);

} // namespace PublicAddress
