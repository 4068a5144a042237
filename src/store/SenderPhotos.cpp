/*
 * Finds, caches and hands out pictures for mail addresses, kept in three tables: account pictures,
 * per-address finds and domain logos, which image() searches with account pictures first. request
 * passes to requestRemote, which reads the person's and the domain's cached PNG files on a worker
 * thread; when no cached person picture turns up, the key is usually queued, and pump runs up to
 * maxRunning runFetch coroutines that try Gravatar and then the domain logo. Each find is written
 * to a file named by its hashed "e:" or "d:" key, each failed look-up is dated in misses.json, and
 * touch announces a change through pictureChanged and revision.
 */
#include "SenderPhotos.h"

#include "JsonCodec.h"
#include "MailAddress.h"
#include "NetworkPictureFetcher.h"
#include "Persistence.h"
#include "TestModes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <rapidjson/document.h>

namespace {

constexpr int squareSide = 256;
// A stored 256-pixel image gets a device pixel ratio of 256 / 128 = 2, so it lays out at 128
// logical pixels.
constexpr int shownSide = 128;
// Pictures larger than this are not decoded: a small file can claim a huge bitmap.
constexpr int maxDecodedSide = 4096;
constexpr int decodeLimitMB = 64;
// The platform's reference date of misses.json: 1 January 2001, UTC.
constexpr qint64 referenceEpoch = 978'307'200;
constexpr int gravatarSide = 160;
constexpr int gravatarMinSide = 40;

const char *const missesFile = "misses.json";

// Returns a null image for anything that fails: an SVG is rendered with its aspect kept onto a
// transparent 256 x 256 canvas, and a raster picture is decoded only after its header size passes
// the bound.
QImage decodeImage(const QByteArray &bytes, bool svg)
{
    if (svg) {
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid())
            return {};
        QImage image(squareSide, squareSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter);
        return image;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(decodeLimitMB);
    reader.setAutoTransform(true);
    // size() reads the header only, so an oversized claim is refused before any pixels are
    // allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxDecodedSide || size.height() > maxDecodedSide)
        return {};
    return reader.read();
}

QImage shownImage(const QByteArray &png)
{
    QImage image = decodeImage(png, false);
    if (!image.isNull())
        image.setDevicePixelRatio(double(image.width()) / shownSide);
    return image;
}

// A missing or unreadable file, or one above maxPictureBytes, gives empty bytes, which decode to a
// null image; misses.json is read under the same bound.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > SenderPhotos::maxPictureBytes)
        return {};
    return file.readAll();
}

// Written to a temporary file and renamed on commit, so a failed open or a short write leaves the
// earlier file as it was.
void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

// Hashes the UTF-8 text and keeps the first `bytes` bytes as hex: 16 gives 32 characters for cache
// names, and 32 gives the full 64 for Gravatar.
QString sha256Hex(const QString &text, int bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(bytes).toHex());
}

} // namespace

SenderPhotos &SenderPhotos::shared()
{
    static SenderPhotos *instance = new SenderPhotos(Persistence::defaultRoot() + u"/SenderPhotos"_qs,
                                                     std::make_shared<NetworkPictureFetcher>());
    return *instance;
}

SenderPhotos::SenderPhotos(const QString &dir, std::shared_ptr<PictureFetcher> fetcher,
                           std::function<QDateTime()> clock, QObject *parent)
    : QObject(parent), m_dir(dir), m_fetcher(std::move(fetcher)), m_clock(std::move(clock)),
      m_loginFile(QDir::homePath() + u"/.face"_qs)
{
    // One thread runs the writes in the order they were queued, which lets forgetAll wait for all
    // of them with waitForDone.
    m_writes.setMaxThreadCount(1);
    QDir().mkpath(m_dir);
    loadMisses();
    m_missesSave.setSingleShot(true);
    m_missesSave.setInterval(missesSaveMs);
    // Each miss is written as seconds after referenceEpoch: a miss at 978,367,200,000 ms since the
    // Unix epoch is written as 978,367,200 - 978,307,200 = 60,000.
    connect(&m_missesSave, &QTimer::timeout, this, [this] {
        JsonWriter writer;
        writer.startObject();
        for (auto it = m_misses.cbegin(); it != m_misses.cend(); ++it) {
            const QByteArray name = it.key().toUtf8();
            writer.key(std::string_view(name.constData(), size_t(name.size())));
            writer.value(double(it.value().toMSecsSinceEpoch()) / 1000.0 - double(referenceEpoch));
        }
        writer.endObject();
        const QByteArray bytes = writer.takeBytes();
        (void)QtConcurrent::run(&m_writes, writeFileAtomically, file(QString()) + QLatin1String(missesFile), bytes);
    });
}

SenderPhotos::~SenderPhotos() = default;

void SenderPhotos::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    ++m_revision;
    emit revisionChanged();
}

QString SenderPhotos::addressKey(const QString &address)
{
    return address.trimmed().toLower();
}

QString SenderPhotos::cacheFileName(const QString &fileKey)
{
    return sha256Hex(fileKey, 16) + u".png"_qs;
}

QString SenderPhotos::file(const QString &fileKey) const
{
    return m_dir + u'/' + (fileKey.isEmpty() ? QString() : cacheFileName(fileKey));
}

QImage SenderPhotos::image(const QString &address) const
{
    if (!m_enabled)
        return {};
    const QString key = addressKey(address);
    // Account pictures win over remote finds for the same key.
    for (const QHash<QString, QImage> *table : {&m_accountImages, &m_images}) {
        if (const auto found = table->constFind(key); found != table->cend())
            return *found;
    }
    return {};
}

void SenderPhotos::touch(const QString &key)
{
    emit pictureChanged(key);
    ++m_revision;
    emit revisionChanged();
}

void SenderPhotos::touchAll()
{
    emit pictureChanged(QString());
    ++m_revision;
    emit revisionChanged();
}

bool SenderPhotos::recentlyMissed(const QString &missKey) const
{
    // Miss keys are "e:" plus an address key or "d:" plus a domain; a miss exactly missSeconds old
    // no longer counts.
    const auto found = m_misses.constFind(missKey);
    // A date in the future counts as recent.
    return found != m_misses.cend() && found->secsTo(m_clock()) < missSeconds;
}

void SenderPhotos::recordMiss(const QString &missKey)
{
    m_misses.insert(missKey, m_clock());
    saveMissesSoon();
}

void SenderPhotos::saveMissesSoon()
{
    m_missesSave.start();
}

void SenderPhotos::loadMisses()
{
    const QByteArray bytes = readFile(file(QString()) + QLatin1String(missesFile));
    rapidjson::Document json;
    if (!JsonCodec::parse(bytes, json) || !json.IsObject())
        return;
    QHash<QString, QDateTime> misses;
    for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it) {
        // Anything but names to numbers is ignored as a whole.
        if (!it->value.IsNumber())
            return;
        const double seconds = it->value.GetDouble() + double(referenceEpoch);
        misses.insert(QString::fromUtf8(it->name.GetString(), qsizetype(it->name.GetStringLength())),
                      QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC));
    }
    // Only a file read through without a bad value replaces the table.
    m_misses = misses;
}

void SenderPhotos::store(const Picture &picture, const QString &fileKey)
{
    (void)QtConcurrent::run(&m_writes, writeFileAtomically, file(fileKey), picture.png);
    // The file key doubles as the miss key, so a find clears an earlier miss of the same look-up.
    if (m_misses.remove(fileKey) > 0)
        saveMissesSoon();
}

void SenderPhotos::request(const QString &address)
{
    const QString key = addressKey(address);
    if (!m_enabled || TestModes::any())
        return;
    if (!MailAddress{QString(), key}.isValid() || m_accountImages.contains(key))
        return;
    // There is no address book here: every address goes to the remote look-up.
    requestRemote(key);
}

void SenderPhotos::requestRemote(const QString &key)
{
    // m_asked lets each key reach the disk and the network once, until forgetAll clears it.
    if (!m_enabled || m_asked.contains(key))
        return;
    m_asked.insert(key);
    const std::optional<QString> domain = logoDomain(key);
    const QString personFile = file(u"e:"_qs + key);
    // A domain logo already in memory needs no file read; the empty path then tells the worker to
    // skip it.
    const QString domainFile = domain && !m_domainImages.contains(*domain) ? file(u"d:"_qs + *domain) : QString();
    auto *watcher = new QFutureWatcher<std::pair<QByteArray, QByteArray>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, domain] {
        watcher->deleteLater();
        if (!m_enabled)
            return;
        const auto [personBytes, domainBytes] = watcher->result();
        // A cached person picture wins and ends the look-up; without one, the domain logo, from
        // memory or from its cached file, is shown meanwhile.
        if (const QImage person = shownImage(personBytes); !person.isNull()) {
            m_images.insert(key, person);
            touch(key);
            return;
        }
        if (domain) {
            QImage logo = m_domainImages.value(*domain);
            if (logo.isNull())
                logo = shownImage(domainBytes);
            if (!logo.isNull()) {
                m_domainImages.insert(*domain, logo);
                m_images.insert(key, logo);
                touch(key);
                // With a recent Gravatar miss the network could only bring the same logo, so the
                // key is not queued; otherwise it still goes to the network for a person picture.
                if (recentlyMissed(u"e:"_qs + key))
                    return;
            }
        }
        m_queue.append(key);
        pump();
    });
    watcher->setFuture(QtConcurrent::run([personFile, domainFile] {
        return std::pair(readFile(personFile), domainFile.isEmpty() ? QByteArray() : readFile(domainFile));
    }));
}

void SenderPhotos::pump()
{
    // Slots free up as each runFetch finishes with the instance alive: it decrements m_running and
    // calls pump again.
    while (m_running < maxRunning && !m_queue.isEmpty()) {
        const QString key = m_queue.takeFirst();
        ++m_running;
        runFetch(QPointer<SenderPhotos>(this), key);
    }
}

QCoro::Task<void> SenderPhotos::runFetch(QPointer<SenderPhotos> self, QString key)
{
    std::shared_ptr<PictureFetcher> fetcher = self->m_fetcher;
    // Gravatar first, unless it missed lately.
    if (!self->recentlyMissed(u"e:"_qs + key)) {
        // The hash is of the address key, all 64 hex characters; d=404 makes a missing picture
        // answer 404, which download refuses.
        const QUrl gravatar(u"https://gravatar.com/avatar/%1?s=%2&d=404"_qs.arg(sha256Hex(key, 32)).arg(gravatarSide));
        // Gravatar answers from its own hosts only.
        const auto sameService = [](const QUrl &url) {
            return url.scheme() == u"https" && (url.host() == u"gravatar.com" || url.host().endsWith(u".gravatar.com"));
        };
        std::optional<Picture> picture = co_await download(fetcher, gravatar, gravatarMinSide, sameService);
        // After every await the instance may be gone; nothing of it is touched then.
        if (!self)
            co_return;
        if (picture) {
            self->store(*picture, u"e:"_qs + key);
            self->m_images.insert(key, picture->image);
            self->touch(key);
            --self->m_running;
            self->pump();
            co_return;
        }
        // A Gravatar miss falls through to the company logo.
        self->recordMiss(u"e:"_qs + key);
    }
    const std::optional<QString> domain = logoDomain(key);
    if (domain && self->m_domainImages.contains(*domain)) {
        self->m_images.insert(key, self->m_domainImages.value(*domain));
        self->touch(key);
    } else if (domain && !self->recentlyMissed(u"d:"_qs + *domain)) {
        std::optional<Picture> found = co_await logo(fetcher, *domain);
        if (!self)
            co_return;
        if (found) {
            self->store(*found, u"d:"_qs + *domain);
            self->m_domainImages.insert(*domain, found->image);
            // Every address already asked for under the same domain gets the logo too.
            for (const QString &other : std::as_const(self->m_asked)) {
                if (other != key && !self->m_images.contains(other) && logoDomain(other) == domain) {
                    self->m_images.insert(other, found->image);
                    self->touch(other);
                }
            }
            self->m_images.insert(key, found->image);
            self->touch(key);
        } else {
            self->recordMiss(u"d:"_qs + *domain);
        }
    }
    // Reached on every path where the instance survives, except the Gravatar find, which frees its
    // slot above.
    --self->m_running;
    self->pump();
}

// Refuses a missing answer, a status other than 200 and a body outside minPictureBytes to
// maxPictureBytes; decoding and squaring run on a worker thread, then the PNG is decoded again for
// showing, so the shown image matches the stored file.
QCoro::Task<std::optional<SenderPhotos::Picture>> SenderPhotos::download(std::shared_ptr<PictureFetcher> fetcher,
                                                                        QUrl url, int minSide,
                                                                        PictureFetcher::RedirectRule mayFollow)
{
    std::optional<PictureFetcher::Answer> answer = co_await fetcher->get(url, maxPictureBytes, mayFollow);
    if (!answer || answer->status != 200 || answer->body.size() < minPictureBytes
        || answer->body.size() > maxPictureBytes)
        co_return std::nullopt;
    const bool svg = answer->mimeType.contains(u"svg"_qs, Qt::CaseInsensitive);
    const QByteArray body = answer->body;
    QFuture<std::optional<QByteArray>> squaring = QtConcurrent::run([body, svg, minSide]() -> std::optional<QByteArray> {
        const QImage image = decodeImage(body, svg);
        // An SVG has no pixel size to check: it is rendered at 256 x 256 regardless.
        if (image.isNull() || (!svg && std::min(image.width(), image.height()) < minSide))
            return std::nullopt;
        return squarePNG(image);
    });
    std::optional<QByteArray> png = co_await squaring;
    if (!png)
        co_return std::nullopt;
    const QImage image = shownImage(*png);
    if (image.isNull())
        co_return std::nullopt;
    co_return Picture{image, *png};
}

// Example: a 400 x 200 picture gets s = 256 / 400 = 0.64 and is drawn 256 x 128 at (0, 64), on
// white where the picture is transparent.
std::optional<QByteArray> SenderPhotos::squarePNG(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QImage square(squareSide, squareSide, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::white);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double w = image.width();
    const double h = image.height();
    const double s = squareSide / std::max(w, h);
    painter.drawImage(QRectF((squareSide - w * s) / 2, (squareSide - h * s) / 2, w * s, h * s), image);
    painter.end();
    return pngData(square);
}

std::optional<QByteArray> SenderPhotos::pngData(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

void SenderPhotos::forgetAll()
{
    // Account pictures are left alone; views are told of the change before the disk is cleared.
    m_images.clear();
    m_domainImages.clear();
    m_misses.clear();
    m_asked.clear();
    touchAll();
    // A picture or miss list still on its way to disk would bring back what was just forgotten.
    m_missesSave.stop();
    m_writes.waitForDone();
    QDir(m_dir).removeRecursively();
    QDir().mkpath(m_dir);
}

void SenderPhotos::updateAccountPhotos(const QList<Account> &accounts)
{
    m_accounts = accounts;
    // Maps the address key of each account address and alias to the picture bytes; a later account
    // overwrites an earlier one for the same key.
    QHash<QString, QByteArray> data;
    for (const Account &account : accounts) {
        std::optional<QByteArray> bytes = account.profilePhoto;
        if (!bytes && !TestModes::any() && !account.isDemo)
            bytes = ownPhoto();
        if (!bytes)
            continue;
        data.insert(addressKey(account.email), *bytes);
        for (const MailAddress &alias : account.aliases)
            data.insert(addressKey(alias.email), *bytes);
    }
    // Unchanged bytes skip the decode and the redraw signals.
    if (data == m_accountPhotoData)
        return;
    m_accountPhotoData = data;
    m_accountImages.clear();
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        const QImage image = decodeImage(it.value(), false);
        if (!image.isNull())
            m_accountImages.insert(it.key(), image);
    }
    touchAll();
}

std::optional<QByteArray> SenderPhotos::ownPhoto() const
{
    // The outer optional records that the file was read and the inner one what it gave, so a
    // missing login picture is not looked for again.
    if (!m_loginPhoto)
        m_loginPhoto = profilePhoto(m_loginFile);
    return *m_loginPhoto;
}

void SenderPhotos::setLoginPictureFile(const QString &path)
{
    if (path == m_loginFile)
        return;
    m_loginFile = path;
    m_loginPhoto.reset();
    updateAccountPhotos(m_accounts);
}

std::optional<QByteArray> SenderPhotos::profilePhoto(const QString &path)
{
    QImageReader reader(path);
    reader.setAllocationLimit(decodeLimitMB * 4);
    // Upright as the camera held it (EXIF orientation).
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    // reader.size() is the stored size; when the auto-transform turns the picture by 90 degrees
    // the sides swap, so the target is turned to match. Example: a 4000 x 3000 header rotated
    // gives 3000 x 4000, scaled to 192 x 256.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    if (std::max(size.width(), size.height()) > squareSide)
        size.scale(squareSide, squareSide, Qt::KeepAspectRatio);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return pngData(image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
