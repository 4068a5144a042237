#pragma once

#include "MessageSummary.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QImage;
class QVariant;
class SenderPhotos;

// The sender pictures of the reader's open page. The page is built with initials only; once it is
// ready each sender's picture is written into its message's avatar, and replaced or taken out as the
// picture service changes, without the page being loaded again. Asks the service for the senders of
// each page while pictures are on (the service itself looks nothing up in test modes). Main thread only.
class ReaderAvatars : public QObject
{
    Q_OBJECT

public:
    // Runs a script in the page's top frame; the answer is not needed.
    using Runner = std::function<void(const QString &script, std::function<void(const QVariant &)> done)>;

    ReaderAvatars(SenderPhotos &photos, Runner run, QObject *parent = nullptr);

    // A new page is loading: `tokens` maps its page tokens to message ids of `thread`. Nothing is
    // written until the page is ready.
    void pageLoading(const QList<MessageSummary> &thread, const QHash<QString, QString> &tokens);
    // No page is shown.
    void pageGone();
    void pageReady();
    // Writes what changed since the last write; nothing before the page is ready.
    void refresh();

    // The script that puts `source` (a data URL) into the avatar of the message with page token
    // `token`, or takes the picture out when there is none. Both go in as JSON literals and are set as
    // DOM properties, so neither can become markup.
    static QString script(const QString &token, const std::optional<QString> &source);
    // A picture as "data:image/png;base64,…"; none when it cannot be written as PNG.
    static std::optional<QString> dataURL(const QImage &image);

signals:
    // The page holds a sender's picture anew, or no longer holds it.
    void written();

private:
    void requestSenders();
    void refreshKey(const QString &addressKey);

    SenderPhotos &m_photos;
    Runner m_run;
    QList<MessageSummary> m_thread;
    // Page token to the sender's address as written.
    QHash<QString, QString> m_senders;
    // Page token to the cache key of the picture written there.
    QHash<QString, qint64> m_shown;
    // Addresses already asked for: the page's senders while pictures are on.
    QSet<QString> m_requested;
    bool m_ready = false;
};
