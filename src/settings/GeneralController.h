#pragma once

#include "SettingsPaneController.h"

#include <QVariantList>

// The General pane's rules: the mail check interval, how long downloads are kept (a new period prunes
// at once), checking every account, opening at login, the tray icon and the sample mailbox.
class GeneralController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int checkEveryMinutes READ checkEveryMinutes NOTIFY changed)
    Q_PROPERTY(int keepMonths READ keepMonths NOTIFY changed)
    Q_PROPERTY(QVariantList checkChoices READ checkChoices CONSTANT)
    Q_PROPERTY(QVariantList keepChoices READ keepChoices CONSTANT)
    Q_PROPERTY(bool opensAtLogin READ opensAtLogin NOTIFY opensAtLoginChanged)
    Q_PROPERTY(bool showInTray READ showInTray NOTIFY changed)
    Q_PROPERTY(bool sampleMail READ sampleMail NOTIFY changed)

public:
    using SettingsPaneController::SettingsPaneController;

    int checkEveryMinutes() const;
    int keepMonths() const;
    static QVariantList checkChoices();
    static QVariantList keepChoices();
    Q_INVOKABLE static QString minutesTitle(int minutes);
    Q_INVOKABLE static QString monthsTitle(int months);
    bool opensAtLogin() const { return m_opensAtLogin; }
    bool showInTray() const;
    bool sampleMail() const;

    Q_INVOKABLE void setCheckEveryMinutes(int minutes);
    // A new period prunes the downloads it no longer keeps, then saves; the same period does nothing.
    Q_INVOKABLE void setKeepMonths(int months);
    Q_INVOKABLE void checkAllAccounts();
    // Writes the login item; when that fails the switch goes back without a second write.
    Q_INVOKABLE void setOpensAtLogin(bool on);
    Q_INVOKABLE void setShowInTray(bool on);
    // Installs or removes the sample mailbox; the switch follows the store.
    Q_INVOKABLE void setSampleMail(bool on);

signals:
    void opensAtLoginChanged();

protected:
    void attached() override;

private:
    bool m_opensAtLogin = false;
};
