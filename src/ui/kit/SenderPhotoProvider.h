#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

// "image://senderphoto/<address>": the address's sender picture scaled to cover the requested
// square and cut to a circle (the software backend draws no masks); empty when there is none.
// Avatars load it synchronously, so it is asked on the main thread, where the pictures live.
class SenderPhotoProvider : public QQuickImageProvider {
public:
    SenderPhotoProvider();
    // Gives the engine the provider; every engine that shows avatars needs it, or their pictures fail to load.
    static void install(QQmlEngine &engine);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
