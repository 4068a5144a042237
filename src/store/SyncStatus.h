#pragma once

#include <QString>

#include <optional>

// Where one account's synchronisation stands, as the sidebar and the settings show it.
struct SyncStatus {
    enum class Phase { idle, connecting, syncing, error, offline };
    Phase phase = Phase::idle;
    std::optional<QString> message;
    bool needsKeychainAccess = false;

    friend bool operator==(const SyncStatus &, const SyncStatus &) = default;
};
