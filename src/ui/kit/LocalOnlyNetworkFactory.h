#pragma once

#include <QQmlNetworkAccessManagerFactory>

// The QML engines' network access: local resources (qrc, file, data) load, every other URL is
// refused, loopback included. Text from mail that slips into an Image, a rich-text Text or a Loader
// therefore fetches nothing. Qt calls create() from the main thread and from the image reader's
// thread: the factory keeps no state.
class LocalOnlyNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
