/*
 * Gives QML a singleton view of one SenderPhotos service, which tests can replace through
 * setSource(). Every instance is kept in a file-level list, so a source change can reconnect each
 * one and tell avatars that everything changed. The chosen source is held by a QPointer, so once
 * it is destroyed source() falls back to the shared service.
 */
#include "SenderPictures.h"

#include "SenderPhotos.h"

namespace {

QPointer<SenderPhotos> &chosen()
{
    static QPointer<SenderPhotos> photos;
    return photos;
}

QList<QPointer<SenderPictures>> &instances()
{
    static QList<QPointer<SenderPictures>> list;
    return list;
}

} // namespace

SenderPictures::SenderPictures(QObject *parent) : QObject(parent)
{
    // Listed before follow() so that a later setSource() reaches this instance; destroyed
    // instances leave null QPointers, which setSource() skips.
    instances().append(this);
    follow();
}

void SenderPictures::setSource(SenderPhotos *photos)
{
    chosen() = photos;
    for (const QPointer<SenderPictures> &each : std::as_const(instances())) {
        if (each) {
            each->follow();
            emit each->enabledChanged();
            // An empty key tells avatars that any address may have changed.
            emit each->pictureChanged(QString());
        }
    }
}

SenderPhotos &SenderPictures::source()
{
    return chosen() ? *chosen() : SenderPhotos::shared();
}

void SenderPictures::follow()
{
    // Old connections are dropped first, so repeated follow() calls never deliver a signal twice.
    disconnect(m_enabled);
    disconnect(m_picture);
    m_enabled = connect(&source(), &SenderPhotos::enabledChanged, this, &SenderPictures::enabledChanged);
    m_picture = connect(&source(), &SenderPhotos::pictureChanged, this, &SenderPictures::pictureChanged);
}

bool SenderPictures::enabled() const
{
    return source().enabled();
}

QString SenderPictures::key(const QString &address)
{
    return SenderPhotos::addressKey(address);
}

void SenderPictures::request(const QString &address)
{
    // Blank or whitespace-only addresses are not forwarded.
    if (!address.trimmed().isEmpty())
        source().request(address);
}

bool SenderPictures::has(const QString &address) const
{
    return !source().image(address).isNull();
}
