#pragma once

#include "SessionBinding.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The message a reply or forward quotes, shown under the body behind a toggle: only shown, never
// part of the editable text. Its text is converted once per quote, not per change of the composer.
class ComposerQuote : public SessionBinding {
    Q_OBJECT
    QML_ELEMENT
    // The composer quotes something.
    Q_PROPERTY(bool present READ present NOTIFY textChanged)
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY openChanged)
    // The quote as plain text.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit ComposerQuote(QObject *parent = nullptr);

    bool present() const { return !m_html.isEmpty(); }
    bool open() const { return m_open; }
    void setOpen(bool open);
    QString toggleText() const;
    const QString &text() const { return m_text; }

signals:
    void textChanged();
    void openChanged();

private:
    void refresh() override;

    // The quote as last converted, and its text.
    QString m_html;
    QString m_text;
    bool m_open = false;
};
