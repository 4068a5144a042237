#include "ServerConfig.h"

#include "JsonCodec.h"

namespace {
constexpr auto fields = std::make_tuple(
    JsonCodec::JsonField{"host", &ServerConfig::host},
    JsonCodec::JsonField{"port", &ServerConfig::port},
    JsonCodec::JsonField{"security", &ServerConfig::security});
} // namespace

std::optional<ServerConfig> ServerConfig::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<ServerConfig>(json, fields, "ServerConfig", error);
}

void ServerConfig::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, fields);
}

size_t qHash(const ServerConfig &config, size_t seed)
{
    return JsonCodec::hashRecord(config, fields, seed);
}
