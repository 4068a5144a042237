#pragma once

#include "Account.h"
#include "AppSettings.h"
#include "WindowOpening.h"

#include <QObject>

#include <functional>

class MailStore;
struct SnapshotOptions;

// Puts the state a snapshot plan asks for into the store, in a fixed order, so that later steps
// win over earlier ones (a layout overrides "--collapsed"). Every settings change is one write of
// the whole record, observed on its own; window state goes through the store's own setters.
class SnapshotStaging : public QObject {
    Q_OBJECT

public:
    // One extra account of "--many-accounts".
    struct ExtraAccount {
        QString name;
        QString email;
        QString senderName;
        ProviderKind provider;
    };
    static const QList<ExtraAccount> &extraAccounts();

    // `apply` takes each settings record that changes the appearance (the application's
    // appearance follows it at once).
    explicit SnapshotStaging(MailStore &store, std::function<void(const AppSettings &)> applyAppearance = {},
                             QObject *parent = nullptr);

    // Stages everything of `options` but the scene, and says what the main window opens on; nothing
    // without a path.
    WindowOpening stage(const SnapshotOptions &options);

    // The colour slot of the next extra account: the first of 0 to 8 that no account uses (an
    // account uses its index modulo 9, or slot 0 when that is negative); 0 when all are used.
    static std::int64_t freeColorSlot(const QList<Account> &accounts);
    // Focuses the first account of the sidebar, when there is one.
    static void focusFirstAccount(MailStore &store);

signals:
    // After each write of the settings record, with the record written.
    void settingsWritten(const AppSettings &settings);
    // A switch was skipped; the line goes to standard error.
    void skipped(const QString &line);

private:
    void writeSettings(const std::function<void(AppSettings &)> &change);
    void stageWindowState(const SnapshotOptions &options);
    void logSampleActivity();
    WindowOpening stageMainWindow(const SnapshotOptions &options);
    void chooseWorkspace(const QString &name);
    void keepTwoGmail();
    void addManyAccounts();
    void showUnloadedFolder();
    // A few notes and templates for the pictures of their panels, where the store holds none.
    void addNotesAndTemplates();

    MailStore &m_store;
    std::function<void(const AppSettings &)> m_applyAppearance;
};
