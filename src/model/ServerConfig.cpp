/*
 * Converts a server endpoint to and from JSON and hashes it. One table of host, port and security
 * fields drives all three, so a field added to the table is read, written and hashed alike.
 */
#include "ServerConfig.h"

#include "JsonCodec.h"

namespace {
constexpr auto serverConfigFields = std::make_tuple(
    JsonCodec::JsonField{"host", &ServerConfig::host},
    JsonCodec::JsonField{"port", &ServerConfig::port},
    JsonCodec::JsonField{"security", &ServerConfig::security});
} // namespace

std::optional<ServerConfig> ServerConfig::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<ServerConfig>(json, serverConfigFields, "ServerConfig", error);
}

void ServerConfig::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, serverConfigFields);
}

size_t qHash(const ServerConfig &config, size_t seed)
{
    return JsonCodec::hashRecord(config, serverConfigFields, seed);
}
