/*
 * Holds one message's raw source, taken from the store or fetched from the server, together with a
 * proposed name and the Downloads folder while the save dialog is open. `saveEML` reaches `offer`
 * directly or after the fetch, and `offer` opens the dialog. `save` or `cancel` closes it, and
 * `save` then writes the kept bytes.
 */
#include "MessageExport.h"

#include "MailStore.h"
#include "Persistence.h"

#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr double exportToastSeconds = 4;
const QString emlExtension = u".eml"_qs;

} // namespace

MessageExport::MessageExport(MailStore &store, QObject *parent) : QObject(parent), m_store(store) {}

QString MessageExport::fileName(const QString &subject)
{
    const QString fallback = u"Message"_qs + emlExtension;
    if (subject.isEmpty())
        return fallback;
    // The result is used only if it still ends with the extension and has something before it.
    const QString name = Persistence::fileName(subject + emlExtension, {});
    // The subject can vanish entirely ("...", control characters only): the helper then keeps the bare
    // emlExtension or its own fallback.
    if (!name.endsWith(emlExtension) || name.size() == emlExtension.size())
        return fallback;
    return name;
}

QUrl MessageExport::proposedFile() const
{
    if (!m_open)
        return {};
    // The proposed path is the folder and the name, and only while the dialog is open.
    return QUrl::fromLocalFile(m_folder.toLocalFile() + u'/' + m_name);
}

void MessageExport::saveEML(const MessageSummary &message)
{
    if (m_store.messageBodies().rawSourceOnServer(message.id)) {
        // The coroutine is static and holds QPointers. The exporter may be destroyed while the
        // fetch is pending, so it is checked after the await. The summary is passed by value so it
        // lasts across the suspension.
        offerFetched(QPointer<MessageExport>(this), QPointer<MailStore>(&m_store), message);
        return;
    }
    std::optional<QByteArray> source = m_store.messageBodies().rawSource(message.id);
    if (!source) {
        m_store.showToast(u"Open the message first"_qs, u"alert-circle"_qs, std::nullopt, exportToastSeconds);
        return;
    }
    offer(message, std::move(*source));
}

QCoro::Task<void> MessageExport::offerFetched(QPointer<MessageExport> exporter, QPointer<MailStore> store,
                                              MessageSummary message)
{
    std::optional<QByteArray> source = co_await store->messageBodies().fetchRawSource(message.id);
    if (exporter && source)
        exporter->offer(message, std::move(*source));
}

void MessageExport::offer(const MessageSummary &message, QByteArray source)
{
    m_source = std::move(source);
    m_name = fileName(message.subject);
    m_folder = QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // A new offer replaces any source and name already waiting.
    m_open = true;
    emit openChanged();
}

bool MessageExport::save(const QUrl &file)
{
    if (!m_open)
        return false;
    // The source is copied before `close` clears it. The dialog closes even when the URL is not
    // local or the write fails.
    const QByteArray source = m_source;
    close();
    if (!file.isLocalFile())
        return false;
    QSaveFile out(file.toLocalFile());
    // Every byte must be written and committed. QSaveFile writes to a temporary file and replaces
    // the target only on commit, so a failed write leaves any existing file as it was.
    if (out.open(QIODevice::WriteOnly) && out.write(source) == source.size() && out.commit())
        return true;
    m_store.showToast(u"The message could not be saved: "_qs + out.errorString(), u"alert-circle"_qs, std::nullopt,
                      exportToastSeconds);
    return false;
}

void MessageExport::cancel()
{
    if (m_open)
        close();
}

void MessageExport::close()
{
    m_source.clear();
    m_open = false;
    emit openChanged();
}
