/*
 * Keeps the sender pictures in the reader page's message avatars in step with SenderPhotos.
 * pageLoading maps each page token to its message's sender address and asks for the pictures. Once
 * pageReady is called, refreshKey runs a script per token that replaces the avatar's image or
 * removes it. m_shown remembers the picture key last sent per token, so an unchanged picture is
 * not sent again; it is cleared with each new page.
 */
#include "ReaderAvatars.h"

#include "SenderPhotos.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVariant>

#include <utility>

namespace {

// The avatar is found by comparing each message's data-id with the token rather than by a selector
// built from it.
constexpr QStringView placeScript =
    u"(function(t,s){var m=Array.prototype.find.call(document.querySelectorAll('.msg'),"
    u"function(e){return e.getAttribute('data-id')===t;});var a=m&&m.querySelector('.av');if(!a)return false;"
    u"a.querySelectorAll('img').forEach(function(i){i.remove();});if(s===null)return true;"
    u"var i=document.createElement('img');i.alt='';i.src=s;a.appendChild(i);return true;})";

} // namespace

ReaderAvatars::ReaderAvatars(SenderPhotos &photos, Runner run, QObject *parent)
    : QObject(parent), m_photos(photos), m_run(std::move(run))
{
    // A picture change repaints only senders with that address key. Turning photos on or off asks
    // for pictures anew and repaints every sender.
    connect(&m_photos, &SenderPhotos::pictureChanged, this, &ReaderAvatars::refreshKey);
    connect(&m_photos, &SenderPhotos::enabledChanged, this, [this] {
        requestSenders();
        refresh();
    });
}

void ReaderAvatars::pageLoading(const QList<MessageSummary> &thread, const QHash<QString, QString> &tokens)
{
    m_thread = thread;
    m_senders.clear();
    for (auto entry = tokens.cbegin(); entry != tokens.cend(); ++entry) {
        for (const MessageSummary &message : thread) {
            // Tokens whose message is not in the thread get no sender and are never painted.
            if (message.id == entry.value()) {
                m_senders.insert(entry.key(), message.from.email);
                break;
            }
        }
    }
    m_shown.clear();
    m_ready = false;
    requestSenders();
}

void ReaderAvatars::pageGone()
{
    // Loading an empty page clears the thread, senders and shown pictures, and leaves nothing
    // requested.
    pageLoading({}, {});
}

void ReaderAvatars::pageReady()
{
    m_ready = true;
    refresh();
}

void ReaderAvatars::requestSenders()
{
    QSet<QString> senders;
    if (m_photos.enabled()) {
        for (const MessageSummary &message : std::as_const(m_thread))
            if (!message.from.email.isEmpty())
                senders.insert(message.from.email);
    }
    for (const QString &address : std::as_const(senders))
        if (!m_requested.contains(address))
            m_photos.request(address);
    // The set is replaced, not added to. An address that leaves and comes back is requested again,
    // and so is every address after photos are turned off and on.
    m_requested = senders;
}

void ReaderAvatars::refreshKey(const QString &addressKey)
{
    // Before the page is ready nothing runs; pageReady then paints every sender.
    if (!m_ready || !m_run)
        return;
    // The place script answers whether the message's avatar was there to change.
    const auto placed = [self = QPointer(this)](const QVariant &answer) {
        if (self && answer.toBool())
            emit self->written();
    };
    for (auto entry = m_senders.cbegin(); entry != m_senders.cend(); ++entry) {
        // An empty key stands for every sender, which is how refresh repaints all.
        if (!addressKey.isEmpty() && SenderPhotos::addressKey(entry.value()) != addressKey)
            continue;
        const QString &token = entry.key();
        const QImage picture = m_photos.image(entry.value());
        const auto shown = m_shown.constFind(token);
        // A missing picture removes an image only from avatars that were given one.
        if (picture.isNull()) {
            if (shown == m_shown.cend())
                continue;
            m_shown.erase(shown);
            m_run(script(token, std::nullopt), placed);
            continue;
        }
        // The image's cache key tells an unchanged picture from a new one.
        if (shown != m_shown.cend() && *shown == picture.cacheKey())
            continue;
        m_shown.insert(token, picture.cacheKey());
        m_run(script(token, dataURL(picture)), placed);
    }
}

void ReaderAvatars::refresh()
{
    refreshKey(QString());
}

QString ReaderAvatars::script(const QString &token, const std::optional<QString> &source)
{
    // The token and URL go in as JSON values, never spliced into the script: script("a1", nullopt)
    // ends in .apply(null,["a1",null]).
    const QJsonArray arguments{token, source ? QJsonValue(*source) : QJsonValue(QJsonValue::Null)};
    return placeScript.toString() + u".apply(null,"_qs + QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))
           + u')';
}

std::optional<QString> ReaderAvatars::dataURL(const QImage &image)
{
    const std::optional<QByteArray> png = SenderPhotos::pngData(image);
    // A picture that cannot be encoded gives no URL; script then sends null, which removes the
    // avatar's image.
    if (!png)
        return std::nullopt;
    return u"data:image/png;base64,"_qs + QString::fromLatin1(png->toBase64());
}
