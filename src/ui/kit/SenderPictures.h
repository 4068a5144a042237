#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class SenderPhotos;

// What avatars read of the sender pictures: the switch, the request, and a change signal per
// address. Pictures themselves come through "image://senderphoto/<address>", drawn as a circle.
// Main thread only.
class SenderPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    explicit SenderPictures(QObject *parent = nullptr);

    // The service behind every avatar; by default the shared one. Tests pass their own.
    static void setSource(SenderPhotos *photos);
    static SenderPhotos &source();

    bool enabled() const;
    // The key avatars compare with pictureChanged.
    Q_INVOKABLE static QString key(const QString &address);
    Q_INVOKABLE void request(const QString &address);
    // Whether the address has a picture now; avatars without one load nothing.
    Q_INVOKABLE bool has(const QString &address) const;

signals:
    void enabledChanged();
    // An empty key: every address.
    void pictureChanged(const QString &key);

private:
    void follow();
    QMetaObject::Connection m_enabled, m_picture;
};
