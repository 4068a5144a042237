#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Finds the web and mail addresses in plain text. Only http, https and mailto targets come out: a link made
// from mail text must never open anything else. "www." addresses get https, bare mail addresses mailto.
namespace LinkDetector {

struct Link {
    qsizetype start = 0;  // UTF-16 position of the matched text
    qsizetype length = 0; // UTF-16 length of the matched text
    QString target;       // absolute URL: "http://", "https://" or "mailto:" and the rest

    bool operator==(const Link &) const = default;
};

// The links of `text`, in text order, never overlapping. Reads the text once.
QList<Link> find(QStringView text);

} // namespace LinkDetector
