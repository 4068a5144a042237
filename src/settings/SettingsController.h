#pragma once

#include "AIPaneServices.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>

struct Account;

class MailStore;

// The settings window's frame: the thirteen panes in their sidebar sections, the chosen pane, and
// the requests to open a pane that other views leave in `WindowState::requestedSettingsPane`. A request
// is taken as soon as it is made, also while the window is closed, so the window opens on it.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application with its store")
    Q_PROPERTY(QString pane READ pane NOTIFY paneChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY paneChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY paneChanged)
    // [{title, panes: [{title, icon}]}], the sections in sidebar order.
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    struct Pane {
        QString title;
        QString detail;
        QString icon;
        QString section;
    };
    static const QList<Pane> &panes();
    // The pane of exactly that title; another spelling, case or spacing names none.
    static std::optional<Pane> fromTitle(QStringView title);

    // What the panes do outside the store; the defaults act on this desktop.
    struct Services {
        // Brings the main window forward (a pane that sends the user there); nothing by default.
        std::function<void()> showMainWindow = [] {};
        // Whether the program opens at login, and switching that; false when the switch failed.
        std::function<bool()> opensAtLogin;
        std::function<bool(bool)> setOpensAtLogin;
        // After a new keep period: drops the downloads no longer kept, then saves.
        std::function<void(MailStore &)> pruneDownloads = [](MailStore &store) { pruneAndSave(store); };
        // Renews an account's sign-in in the browser; the warning of its server test, if any.
        std::function<QCoro::Task<std::optional<QString>>(MailStore &, QString accountID, std::stop_token)>
            signInAgain = renewSignIn;
        // Reads the account's saved secret, letting the system ask the user to grant access to it.
        std::function<QCoro::Task<>(const Account &)> readSecret = readSecretOf;
        AIPaneServices ai = AIPaneServices::desktop();
    };
    static void pruneAndSave(MailStore &store);
    static QCoro::Task<std::optional<QString>> renewSignIn(MailStore &store, QString accountID, std::stop_token stop);
    static QCoro::Task<> readSecretOf(const Account &account);
    static Services desktopServices();

    explicit SettingsController(MailStore &store, Services services = desktopServices(), QObject *parent = nullptr);

    MailStore &store() const { return m_store; }
    const Services &services() const { return m_services; }

    QString pane() const { return m_pane.title; }
    QString detail() const { return m_pane.detail; }
    QString icon() const { return m_pane.icon; }
    QVariantList sections() const;
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    Q_INVOKABLE void choose(const QString &title);
    // A failed sign-in: the Accounts pane, with the account's editor open on its new-password field.
    void requestPassword(const QString &accountID);
    // The account whose password is asked for, once; empty when none is.
    Q_INVOKABLE QString takePasswordRequest();
    // Takes a pending request: a pane that exists is chosen; any request is cleared.
    void applyRequest();

signals:
    void paneChanged();
    void darkChanged();
    void passwordRequested();

private:
    MailStore &m_store;
    Services m_services;
    Pane m_pane;
    bool m_dark = false;
    QString m_passwordRequest;
};
