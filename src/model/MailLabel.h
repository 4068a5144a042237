#pragma once

#include "Uuid.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// A local label; messages carry its id in `MessageSummary.labelIDs`.
struct MailLabel {
    QString id = Uuid::make();
    QString name;
    // 24-bit sRGB 0xRRGGBB; higher bits are kept but never read as colour.
    std::uint32_t colorHex = 0;

    static std::optional<MailLabel> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const MailLabel &, const MailLabel &) = default;
};

size_t qHash(const MailLabel &value, size_t seed = 0);
