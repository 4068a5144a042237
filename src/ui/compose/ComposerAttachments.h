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
    // A new list only when the files differ: a new list remakes every chip.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // Files can be added: not while a draft uploads.
    Q_PROPERTY(bool accepting READ accepting NOTIFY acceptingChanged)

public:
    explicit ComposerAttachments(QObject *parent = nullptr);

    const QVariantList &chips() const { return m_chips; }
    bool accepting() const { return m_accepting; }

    // The files chosen in the attach panel, in its order.
    Q_INVOKABLE void attach(const QList<QUrl> &urls);
    // A chip's remove button: every attachment with that id goes.
    Q_INVOKABLE void remove(const QString &id);

    // "12 kB": the size a chip shows.
    static QString sizeText(qint64 bytes);

signals:
    void chipsChanged();
    void acceptingChanged();

private:
    static bool accepts(const ComposerModel *model);
    void refresh() override;

    QVariantList m_chips;
    bool m_accepting = false;
};
