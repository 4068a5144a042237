#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

// One request to a hosted model service or a local model server, built without touching the network
// so that its shape can be checked.
struct AIHTTPRequest {
    QUrl url;
    QByteArray method = "POST";
    int timeoutMs = 120'000;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Empty for a GET.
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};
