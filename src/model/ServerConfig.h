/*
 * Declares one server endpoint with JSON conversion, hashing and memberwise equality; a default
 * endpoint has an empty host, port 0 and TLS security.
 */
#pragma once

#include "Security.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// One server endpoint.
struct ServerConfig {
    QString host;
    std::int64_t port = 0;
    Security security = Security::tls;

    static std::optional<ServerConfig> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const ServerConfig &, const ServerConfig &) = default;
};

size_t qHash(const ServerConfig &config, size_t seed = 0);
