#pragma once

#include "IMAPValue.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// One whole server response: its tag, every value after the tag (across lines and literals) and
// the start of its first line.
struct IMAPResponse {
    QString tag;
    QList<IMAPValue> tokens;
    // At most the first 400 bytes of the first line, without the tag and its space.
    QString line;
    // Read past a tolerated fault (see Tokenizer::malformed): the answer may not be whole.
    bool malformed = false;

    // "EXISTS" for "* 23 EXISTS"; otherwise the first token upper-cased.
    QString kind() const;
    // The bracketed response code of `line`: its name upper-cased and the rest unchanged.
    std::optional<std::pair<QString, QString>> code() const;
    // The human part of `line`.
    QString statusText() const;

    bool operator==(const IMAPResponse &) const = default;
};
