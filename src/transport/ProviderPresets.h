#pragma once

#include "ProviderKind.h"
#include "ServerConfig.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

// Well-known providers by address, their server settings and password hints, and discovery of the
// servers of any other domain from autoconfiguration documents.
namespace ProviderPresets {

struct Preset {
    ProviderKind kind = ProviderKind::imap;
    ServerConfig imap;
    ServerConfig smtp;
    QString passwordHelp;
    std::optional<QString> passwordURL;
};

ProviderKind detect(const QString &email);
std::optional<Preset> preset(ProviderKind kind);
// Tries the domain's own document, then the public database, then guesses imap./smtp. hosts.
// `timeoutSeconds` bounds each request.
QCoro::Task<std::optional<std::pair<ServerConfig, ServerConfig>>> discover(QString email, double timeoutSeconds = 6);
QString normalizePassword(const QString &password, ProviderKind kind);
// The domain part as discovery sees it: the last non-empty piece after splitting at "@", lower-cased.
QString mailDomain(const QString &email);
// The addresses discovery asks, in order.
QStringList candidateURLs(const QString &email);
// The autoconfiguration document at `url`: nothing when the answer is not a 200, is larger than
// maxAutoconfigBytes, or takes more than `timeoutSeconds` in all.
QCoro::Task<std::optional<QByteArray>> autoconfigDocument(QUrl url, double timeoutSeconds);
// Real documents are a few kilobytes.
inline constexpr qint64 maxAutoconfigBytes = 1024 * 1024;

} // namespace ProviderPresets
