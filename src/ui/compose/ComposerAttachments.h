#pragma once

#include "SessionBinding.h"

#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The composer's attached files as its strip of chips shows them, and the attach panel's hand-over:
// the files chosen there go to the composer in the panel's order.
class ComposerAttachments : public SessionBinding {
    Q_OBJECT
    QML_ELEMENT
    // One map per attachment in the composer's order: id, name, icon and size (the byte count
    // written out).
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // Files can be added: not while a draft uploads.
    Q_PROPERTY(bool accepting READ accepting NOTIFY changed)

public:
    explicit ComposerAttachments(QObject *parent = nullptr);

    QVariantList chips() const;
    bool accepting() const;

    // The files chosen in the attach panel, in its order.
    Q_INVOKABLE void attach(const QList<QUrl> &urls);
    // A chip's remove button: every attachment with that id goes.
    Q_INVOKABLE void remove(const QString &id);

    // "12 kB": the size a chip shows.
    static QString sizeText(qint64 bytes);
};
