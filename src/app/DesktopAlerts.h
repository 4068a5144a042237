#pragma once

#include "MailAlerts.h"
#include "Notifier.h"

#include <QDBusConnection>

class MailStore;

// The desktop side of the store's alerts: notifications through the freedesktop service, the
// desktop's own new-mail event sound, and the clipboard.
class DesktopAlerts final : public MailAlerts {
public:
    DesktopAlerts(const MailStore &store, QDBusConnection bus);

    void post(const MessageSummary &message, const std::optional<QString> &headline) override;
    // The freedesktop sound theme's "message-new-email", played by libcanberra's player where it is
    // installed; without it there is no sound.
    void playNewMailSound() override;
    void copyToClipboard(const QString &text) override;

    Notifier &notifier() { return m_notifier; }

private:
    const MailStore &m_store;
    Notifier m_notifier;
};
