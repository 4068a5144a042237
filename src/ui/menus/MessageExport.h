#pragma once

#include "MessageSummary.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class MailStore;

// Saves one message as an .eml file the user picks: the source exactly as the store kept it, byte for
// byte. The save dialog shows while `open` is true, proposing `proposedFile`.
class MessageExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the menus that export")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QUrl proposedFile READ proposedFile NOTIFY openChanged)
    Q_PROPERTY(QUrl folder READ folder NOTIFY openChanged)

public:
    explicit MessageExport(MailStore &store, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    QUrl proposedFile() const;
    QUrl folder() const { return m_folder; }

    // Without a source at hand (the message was never opened) says so in a toast and asks nothing. A
    // source only the server has is fetched first; the dialog opens when it arrives.
    void saveEML(const MessageSummary &message);
    // Writes the source to the chosen file; a failed write is reported in a toast. False when nothing
    // was written.
    Q_INVOKABLE bool save(const QUrl &file);
    Q_INVOKABLE void cancel();

    // A single safe file name from a subject: no path separators, control or direction characters,
    // no leading dot, within the file system's length; "Message.eml" when nothing is left.
    static QString fileName(const QString &subject);

signals:
    void openChanged();

private:
    void offer(const MessageSummary &message, QByteArray source);
    static QCoro::Task<void> offerFetched(QPointer<MessageExport> exporter, QPointer<MailStore> store,
                                          MessageSummary message);
    void close();

    MailStore &m_store;
    QByteArray m_source;
    QString m_name;
    QUrl m_folder;
    bool m_open = false;
};
