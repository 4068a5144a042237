#pragma once

#include "SessionBinding.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The message a reply or forward quotes, shown under the body behind a toggle: only shown, never
// part of the editable text.
class ComposerQuote : public SessionBinding {
    Q_OBJECT
    QML_ELEMENT
    // The composer quotes something.
    Q_PROPERTY(bool present READ present NOTIFY changed)
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    // The quote as plain text.
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit ComposerQuote(QObject *parent = nullptr);

    bool present() const;
    bool open() const;
    void setOpen(bool open);
    QString toggleText() const;
    QString text() const;
};
