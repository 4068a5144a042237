#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// One HTTP GET for sender pictures and company logos. Tests replace it with a fake; the network
// one is NetworkPictureFetcher.
class PictureFetcher {
public:
    struct Answer {
        int status = 0;
        QByteArray body;
        QString mimeType;
        // After the redirects that were followed.
        QUrl finalUrl;
    };

    // Whether a redirect may be followed to this URL; the caller's rule, asked for every hop.
    using RedirectRule = std::function<bool(const QUrl &)>;

    virtual ~PictureFetcher() = default;
    // None on a transport error, a refused address or redirect, a time-out, or a body longer than
    // `maxBytes` (the transfer stops there).
    virtual QCoro::Task<std::optional<Answer>> get(QUrl url, qint64 maxBytes, RedirectRule mayFollow) = 0;
};
