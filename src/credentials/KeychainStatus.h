#pragma once

#include <QString>

#include <cstdint>

// Outcome codes of secret-store operations. The named platform codes keep the values of the
// keychain they were first defined for, so a status in a log or an error reads the same everywhere.
namespace KeychainStatus {
constexpr std::int32_t success = 0;
constexpr std::int32_t userCancelled = -128;
constexpr std::int32_t ioError = -36;
constexpr std::int32_t authFailed = -25293;
constexpr std::int32_t notAvailable = -25291;
constexpr std::int32_t duplicateItem = -25299;
constexpr std::int32_t itemNotFound = -25300;
constexpr std::int32_t interactionNotAllowed = -25308;
// The store did not answer within the job's time-out (a prompt nobody answers, a hung bus).
constexpr std::int32_t timedOut = -25320;

// The system's sentence for a status; empty for a status it has none for.
QString message(std::int32_t status);

// A read that ended with one of these was refused: the secret may exist but could not be had
// without the user (locked store, declined prompt, no store at all, no answer in time).
bool isRefusal(std::int32_t status);
}
