/*
 * Looks up the signed-in user's picture from AccountsService in two D-Bus round trips:
 * FindUserById turns the uid into a user object path, then a Properties Get reads that object's
 * IconFile. Each call goes through ask, which waits on the asynchronous call for at most the bus
 * timeout and hands back whatever reply came, error or not. Every failure along the way ends with
 * no file.
 */
#include "LoginPicture.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>

#include <qcoro/qcorodbus.h>

namespace {

const QString service = u"org.freedesktop.Accounts"_qs;

QCoro::Task<QDBusMessage> ask(QDBusConnection bus, QDBusMessage call)
{
    QDBusPendingCall pending = bus.asyncCall(call, LoginPicture::busTimeoutMs);
    co_await pending;
    co_return pending.reply();
}

} // namespace

QCoro::Task<std::optional<QString>> LoginPicture::accountsServiceFile(QDBusConnection bus, qlonglong uid)
{
    if (!bus.isConnected())
        co_return std::nullopt;
    QDBusMessage find = QDBusMessage::createMethodCall(service, u"/org/freedesktop/Accounts"_qs, service,
                                                       u"FindUserById"_qs);
    find << uid;
    const QDBusMessage found = co_await ask(bus, find);
    // An error reply, a timeout included, is not a ReplyMessage, so it ends here before any
    // argument is read.
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        co_return std::nullopt;
    const QString user = found.arguments().constFirst().value<QDBusObjectPath>().path();
    if (user.isEmpty())
        co_return std::nullopt;

    QDBusMessage get = QDBusMessage::createMethodCall(service, user, u"org.freedesktop.DBus.Properties"_qs, u"Get"_qs);
    get << u"org.freedesktop.Accounts.User"_qs << u"IconFile"_qs;
    const QDBusMessage answer = co_await ask(bus, get);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        co_return std::nullopt;
    // Properties.Get answers with a variant wrapped in QDBusVariant, so it is unwrapped twice
    // before the string is read.
    const QString file = answer.arguments().constFirst().value<QDBusVariant>().variant().toString();
    // AccountsService names a file even for users who never chose a picture.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        co_return std::nullopt;
    co_return file;
}
