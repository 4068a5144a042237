#pragma once

#include "Account.h"
#include "PictureFetcher.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Pictures for addresses: the user's own account pictures, else a Gravatar picture, else the
// logo of the sender's company. Remote finds are cached as 256 x 256 PNG files under the data
// root; look-ups that found nothing are remembered for 7 days in misses.json. Views never wait:
// they ask with `request`, show initials meanwhile and redraw on `pictureChanged` for their
// address. Nothing is looked up in test modes or while pictures are off. Main thread only.
class SenderPhotos : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    // A picture found remotely: the square PNG that goes to disk and the image decoded from it.
    struct Picture {
        QImage image;
        QByteArray png;
    };

    static SenderPhotos &shared();
    // A private instance over `dir` (created if missing), for tests and the shared instance.
    SenderPhotos(const QString &dir, std::shared_ptr<PictureFetcher> fetcher,
                 std::function<QDateTime()> clock = &QDateTime::currentDateTimeUtc, QObject *parent = nullptr);
    ~SenderPhotos() override;

    bool enabled() const { return m_enabled; }
    // Announces only a real change, and bumps `revision` with it.
    void setEnabled(bool enabled);
    int revision() const { return m_revision; }

    // The best picture known now; a null image when there is none or pictures are off. Never
    // starts a look-up.
    QImage image(const QString &address) const;
    // Starts whatever look-up the address still needs; the answer comes through pictureChanged.
    void request(const QString &address);
    // Forgets every remote picture, every miss and the cache folder; account pictures stay.
    void forgetAll();

    // Rebuilds the pictures of the user's own addresses: an account's own picture, else (outside
    // test modes and sample accounts) the user's login picture.
    void updateAccountPhotos(const QList<Account> &accounts);
    // The user's login picture as PNG, or none; there is no address book here.
    std::optional<QByteArray> ownPhoto() const;
    // The file the login picture is read from (~/.face until the app finds the desktop's own);
    // the user's addresses without a picture of their own take the new one at once.
    void setLoginPictureFile(const QString &path);
    // A picture file made into an account picture: upright, at most 256 pixels on its longer side,
    // PNG. None for what is not a picture.
    static std::optional<QByteArray> profilePhoto(const QString &path);

    // Trimmed and lower-cased: every table is keyed by it.
    static QString addressKey(const QString &address);
    // The cache file of an "e:" or "d:" key: the first 16 bytes of its SHA-256, in hex, ".png".
    static QString cacheFileName(const QString &fileKey);
    QString dir() const { return m_dir; }
    bool recentlyMissed(const QString &missKey) const;

    // The company domain whose logo may stand for an address; none for personal mail services,
    // reserved test names and hosts of one label.
    static std::optional<QString> logoDomain(const QString &address);
    // A home page's icon links, best first.
    static QStringList iconLinks(const QString &html);
    // The value of one attribute in the text of one tag.
    static std::optional<QString> attr(const QString &name, const QString &tag);
    // A picture as PNG bytes; none for a null picture or when writing fails.
    static std::optional<QByteArray> pngData(const QImage &image);
    // Any picture as a 256 x 256 PNG: scaled to fit, centred on white.
    static std::optional<QByteArray> squarePNG(const QImage &image);
    // Whether a logo look-up for `domain` may fetch `url`: https, the domain or a host under it.
    static bool logoURLAllowed(const QUrl &url, const QString &domain);

    // The bounds of an answer accepted as a picture.
    static constexpr qint64 minPictureBytes = 101;
    static constexpr qint64 maxPictureBytes = 1'999'999;
    // Home pages past this are not read, and only their start is scanned for icon links.
    static constexpr qint64 maxPageBytes = 2'999'999;
    static constexpr qint64 scannedPageBytes = 400'000;
    // At most this many remote look-ups at once, so a slow server cannot hold the queue.
    static constexpr int maxRunning = 4;
    // A miss keeps the network from being asked again for this long.
    static constexpr qint64 missSeconds = 7 * 24 * 3600;
    // A burst of misses is written once, this long after the last.
    static constexpr int missesSaveMs = 2000;

signals:
    void enabledChanged();
    void revisionChanged();
    // The picture of this address key changed.
    void pictureChanged(const QString &key);

private:
    void touch(const QString &key);
    void touchAll();
    QString file(const QString &fileKey) const;
    void requestRemote(const QString &key);
    void pump();
    void recordMiss(const QString &missKey);
    void store(const Picture &picture, const QString &fileKey);
    void loadMisses();
    void saveMissesSoon();
    // The tasks hold the instance weakly and the fetcher strongly: a frame can outlive either.
    static QCoro::Task<void> runFetch(QPointer<SenderPhotos> self, QString key);
    static QCoro::Task<std::optional<Picture>> download(std::shared_ptr<PictureFetcher> fetcher, QUrl url,
                                                        int minSide, PictureFetcher::RedirectRule mayFollow);
    static QCoro::Task<std::optional<Picture>> logo(std::shared_ptr<PictureFetcher> fetcher, QString domain);
    static QCoro::Task<QList<QUrl>> pageCandidates(std::shared_ptr<PictureFetcher> fetcher, QString domain);

    QString m_dir;
    std::shared_ptr<PictureFetcher> m_fetcher;
    std::function<QDateTime()> m_clock;
    bool m_enabled = true;
    int m_revision = 0;
    QHash<QString, QImage> m_accountImages;
    QHash<QString, QImage> m_images;
    QHash<QString, QImage> m_domainImages;
    QHash<QString, QByteArray> m_accountPhotoData;
    QList<Account> m_accounts;
    QString m_loginFile;
    // Read on first use, as a later change of the file shows only after a restart.
    mutable std::optional<std::optional<QByteArray>> m_loginPhoto;
    QHash<QString, QDateTime> m_misses;
    QSet<QString> m_asked;
    QStringList m_queue;
    int m_running = 0;
    QTimer m_missesSave;
    // Files are written one at a time, in order, so forgetting can wait for what is queued.
    QThreadPool m_writes;
};
