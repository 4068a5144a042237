#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// A structured MIME header field (Content-Type, Content-Disposition): the main value and its parameters,
// with RFC 2045 quoting, RFC 2231 extended values and continuations, and RFC 2047 words in plain values.
struct HeaderValue {
    // Trimmed and lower-cased; empty when the field is missing or blank.
    QString value;
    // Names trimmed and lower-cased; values unquoted and decoded.
    QHash<QString, QString> params;

    bool operator==(const HeaderValue &) const = default;

    // Never fails: unbalanced quotes run to the end, segments without "=" are skipped, bad escapes stay.
    static HeaderValue parse(std::optional<QStringView> field);

    // RFC 2231 section 4: charset'language'percent-encoded-text; the language is ignored.
    static QString decode2231(QStringView raw);

    // "%" and two hex digits become one byte; every other byte, broken escapes included, is kept.
    static QByteArray percentDecode(QStringView text);
};
