/*
 * Backs the Privacy pane. It counts and clears the remembered image senders, answers the contacts
 * request with a fixed message, and clears saved sender pictures. It also describes the data
 * folder and shows it. showFolder takes its reveal and open steps as functions so callers can
 * replace them, and the store-bound calls pass the store's persistence root.
 */
#include "PrivacyController.h"

#include "AppSettings.h"
#include "CaseTitle.h"
#include "MailStore.h"
#include "Persistence.h"
#include "PictureMode.h"
#include "SenderPhotos.h"
#include "StoreLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>

namespace {

// A file manager that takes longer than this to answer is treated as absent.
constexpr int fileManagerTimeoutMs = 3000;

} // namespace

bool PrivacyController::revealOverDBus(const QUrl &folder)
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_qs,
                                                       u"/org/freedesktop/FileManager1"_qs,
                                                       u"org.freedesktop.FileManager1"_qs, u"ShowItems"_qs);
    // The folder is sent as a one-item list holding its fully encoded URL, followed by an empty
    // string as the second argument.
    call << QStringList{folder.toString(QUrl::FullyEncoded)} << QString();
    // This blocks the caller for up to the timeout. An error or timeout reply is not a
    // ReplyMessage, so it gives false.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, fileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void PrivacyController::showFolder(const QString &path, const Reveal &reveal, const Open &open)
{
    const QUrl folder = QUrl::fromLocalFile(path);
    // open runs only when reveal returned false, and when both fail only a warning is logged.
    if (!reveal(folder) && !open(folder))
        qCWarning(lcStore) << "No file manager showed the data folder";
}

QString PrivacyController::dataFooter(const QString &root, const QString &home)
{
    QString shown = QDir::cleanPath(root);
    const QString cleanHome = QDir::cleanPath(home);
    // The slash check keeps a sibling folder from matching. With home /home/me, /home/me/x becomes
    // ~/x, but /home/mex stays as it is.
    if (!cleanHome.isEmpty() && (shown == cleanHome || shown.startsWith(cleanHome + u'/')))
        shown = u"~"_qs + shown.mid(cleanHome.size());
    return u"Mail is kept in "_qs + shown
        + u" and passwords in the keyring. There is no account with us and no server of ours in between."_qs;
}

int PrivacyController::rememberedSenders() const
{
    return int(settings().rememberImageSenders.size());
}

QString PrivacyController::dataFooter() const
{
    MailStore *target = store();
    // Without a store the footer is empty.
    return target ? dataFooter(target->persistence().root(), QDir::homePath()) : QString();
}

void PrivacyController::forgetSenders()
{
    changeSettings([](AppSettings &s) { s.rememberImageSenders.clear(); });
}

void PrivacyController::useContactPhotos()
{
    // The status is always the same refusal, and each press emits the signal again.
    m_contactStatus = u"Contacts aren't available on this computer."_qs;
    emit contactStatusChanged();
}

void PrivacyController::clearSavedPictures()
{
    SenderPhotos::shared().forgetAll();
}

void PrivacyController::showDataFolder()
{
    // Without a store nothing is shown.
    if (MailStore *target = store())
        showFolder(target->persistence().root());
}

QString PrivacyController::pictureModeTitle(int mode)
{
    return caseTitle<PictureMode>(mode, {u"Block Trackers Only", u"Ask Before Loading", u"Load Everything"});
}
