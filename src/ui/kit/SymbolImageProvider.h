#pragma once

#include <QQuickImageProvider>

// "image://symbol/<name>?color=<#rrggbb>&weight=<w>": a platform symbol name drawn by the
// symbol map at the requested size (16 when none is asked for). Safe off the main thread.
class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
