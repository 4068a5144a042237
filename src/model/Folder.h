#pragma once

#include "FolderRole.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// One server folder (IMAP mailbox) of one account, with the state sync resumes from.
struct Folder {
    QString accountID;
    // The name exactly as the server sends it; the key of the folder.
    QString rawPath;
    // Decoded full name, levels joined by `delimiter`.
    QString path;
    // Empty when the server has no hierarchy.
    QString delimiter;
    FolderRole role = FolderRole::other;
    bool selectable = true;
    std::int64_t unread = 0;
    std::int64_t total = 0;
    std::uint32_t uidValidity = 0;
    std::uint32_t uidNext = 0;
    std::uint64_t modSeq = 0;

    // accountID U+0001 rawPath
    QString id() const;
    QString name() const;
    int depth() const;

    static std::optional<Folder> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const Folder &, const Folder &) = default;
};

size_t qHash(const Folder &folder, size_t seed = 0);
