#pragma once

#include "SettingsPaneController.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <functional>

// The Privacy pane's rules: the senders whose pictures load and forgetting them, the Contacts
// answer (there is no address book on this desktop), clearing the saved pictures, and the data
// folder: where the footer says mail is kept, and showing it in the file manager.
class PrivacyController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rememberedSenders READ rememberedSenders NOTIFY changed)
    // Empty until "Use Photos from Contacts" is pressed while the pane is shown.
    Q_PROPERTY(QString contactStatus READ contactStatus NOTIFY contactStatusChanged)
    Q_PROPERTY(QString dataFooter READ dataFooter NOTIFY changed)

public:
    // Shows a folder in the desktop's file manager; false when no file manager answered.
    using Reveal = std::function<bool(const QUrl &folder)>;
    static bool revealOverDBus(const QUrl &folder);
    using Open = std::function<bool(const QUrl &folder)>;
    // The file manager over D-Bus, else the folder opened by the desktop.
    static void showFolder(const QString &path, const Reveal &reveal = revealOverDBus,
                           const Open &open = &QDesktopServices::openUrl);
    // The footer for a data root, with the home folder written "~".
    static QString dataFooter(const QString &root, const QString &home);

    using SettingsPaneController::SettingsPaneController;

    // The title of a `PictureMode` case, by number.
    Q_INVOKABLE static QString pictureModeTitle(int mode);

    int rememberedSenders() const;
    QString contactStatus() const { return m_contactStatus; }
    QString dataFooter() const;

    Q_INVOKABLE void forgetSenders();
    Q_INVOKABLE void useContactPhotos();
    Q_INVOKABLE void clearSavedPictures();
    Q_INVOKABLE void showDataFolder();

signals:
    void contactStatusChanged();

private:
    QString m_contactStatus;
};
