/*
 * Desktop side effects for mail: notifications go through the D-Bus notifier, which is passed the
 * store. It also plays an event sound and sets clipboard text.
 */
#include "DesktopAlerts.h"

#include "MailStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

DesktopAlerts::DesktopAlerts(const MailStore &store, QDBusConnection bus) : m_store(store), m_notifier(std::move(bus)) {}

void DesktopAlerts::post(const MessageSummary &message, const std::optional<QString> &headline)
{
    m_notifier.post(message, m_store, headline);
}

void DesktopAlerts::playNewMailSound()
{
    const QString player = QStandardPaths::findExecutable(u"canberra-gtk-play"_qs);
    // Without the sound player on PATH, the sound is skipped silently. It runs detached, so
    // nothing waits for it.
    if (player.isEmpty())
        return;
    QProcess::startDetached(player, {u"--id=message-new-email"_qs, u"--description=New mail"_qs});
}

void DesktopAlerts::copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
