#pragma once

#include "ServerConfig.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

// Reads one Thunderbird-style autoconfiguration document (config-v1.1.xml): the first IMAP
// incoming server and the first SMTP outgoing server.
namespace AutoconfigParser {

std::optional<std::pair<ServerConfig, ServerConfig>> parse(const QByteArray &document, const QString &email);

} // namespace AutoconfigParser
