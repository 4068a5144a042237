#pragma once

#include "AddAccountServices.h"
#include "MicrosoftIMAPAccessError.h"
#include "OAuthFlow.h"
#include "OAuthProvider.h"
#include "OAuthToken.h"
#include "ProviderKind.h"
#include "Security.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

// The state and rules of the add-account sheet: the provider chooser, the browser and device-code
// sign-in with its one cancellable task, the Microsoft mailbox recovery, the password and server form
// with autodiscovery, and the done-with-warning view. One instance per presentation, so nothing typed
// survives a close. Every property notifies through `changed`.
class AddAccountController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window for each presentation")

    Q_PROPERTY(QString provider READ providerRaw NOTIFY changed)
    Q_PROPERTY(QString mode READ modeRaw NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString imapHost READ imapHost WRITE setImapHost NOTIFY changed)
    Q_PROPERTY(QString imapPort READ imapPort WRITE setImapPort NOTIFY changed)
    Q_PROPERTY(QString imapSec READ imapSecRaw WRITE setImapSecRaw NOTIFY changed)
    Q_PROPERTY(QString smtpHost READ smtpHost WRITE setSmtpHost NOTIFY changed)
    Q_PROPERTY(QString smtpPort READ smtpPort WRITE setSmtpPort NOTIFY changed)
    Q_PROPERTY(QString smtpSec READ smtpSecRaw WRITE setSmtpSecRaw NOTIFY changed)
    Q_PROPERTY(bool showAdvanced READ showAdvanced WRITE setShowAdvanced NOTIFY changed)
    Q_PROPERTY(QString typedEmail READ typedEmail WRITE setTypedEmail NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString warning READ warningText NOTIFY changed)
    Q_PROPERTY(bool askEmail READ askEmail NOTIFY changed)
    Q_PROPERTY(QString hoveredProvider READ hoveredRaw NOTIFY changed)

    // What the views show, derived from the state above.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // "warning", "chooser", "signIn" or "form".
    Q_PROPERTY(QString pane READ pane NOTIFY changed)
    // The sign-in pane's content: "pending" (the client check has not answered), "unavailable",
    // "deviceCode", "waiting", "button" or "recovery".
    Q_PROPERTY(QString signInContent READ signInContent NOTIFY changed)
    // "Google" or "Microsoft" for the chosen provider's browser sign-in; empty for the others.
    Q_PROPERTY(QString oauthName READ oauthName NOTIFY changed)
    Q_PROPERTY(QVariantList featuredProviders READ featuredProviders NOTIFY changed)
    Q_PROPERTY(QVariantList otherProviders READ otherProviders NOTIFY changed)
    Q_PROPERTY(QString waitingHeadline READ waitingHeadline NOTIFY changed)
    Q_PROPERTY(QString waitingDetail READ waitingDetail NOTIFY changed)
    Q_PROPERTY(QString deviceCodePrompt READ deviceCodePrompt NOTIFY changed)
    Q_PROPERTY(QString deviceUserCode READ deviceUserCode NOTIFY changed)
    Q_PROPERTY(bool canOpenVerificationPage READ canOpenVerificationPage NOTIFY changed)
    Q_PROPERTY(bool showUseCode READ showUseCode NOTIFY changed)
    Q_PROPERTY(bool showUseAppPassword READ showUseAppPassword NOTIFY changed)
    Q_PROPERTY(QString pendingKind READ pendingKind NOTIFY changed)
    Q_PROPERTY(QString pendingDiagnostic READ pendingDiagnostic NOTIFY changed)
    Q_PROPERTY(QString recoverySteps READ recoverySteps NOTIFY changed)
    Q_PROPERTY(QString unavailableTitle READ unavailableTitle NOTIFY changed)
    Q_PROPERTY(QString unavailableDetail READ unavailableDetail NOTIFY changed)
    Q_PROPERTY(QString passwordTitle READ passwordTitle NOTIFY changed)
    Q_PROPERTY(QString passwordHelp READ passwordHelp NOTIFY changed)
    Q_PROPERTY(QString helpButtonTitle READ helpButtonTitle NOTIFY changed)
    Q_PROPERTY(QString advancedTitle READ advancedTitle NOTIFY changed)
    Q_PROPERTY(QString namePlaceholder READ namePlaceholder NOTIFY changed)
    Q_PROPERTY(bool canSubmitPassword READ canSubmitPassword NOTIFY changed)
    Q_PROPERTY(QString signInInsteadTitle READ signInInsteadTitle NOTIFY changed)
    Q_PROPERTY(bool showGmailHint READ showGmailHint NOTIFY changed)

public:
    enum class Mode { signIn, password };

    struct PendingMailbox {
        OAuthToken token;
        ProviderKind kind;
        MicrosoftIMAPAccessError issue;
    };

    // The work of one sign-in attempt; it may fail, and should stop once `stop` fires.
    using Work = std::function<QCoro::Task<>(std::stop_token)>;

    // `startOn` names the provider whose form the sheet opens on; none opens the chooser.
    AddAccountController(AddAccountServices services, std::optional<ProviderKind> startOn = std::nullopt,
                         QObject *parent = nullptr);
    ~AddAccountController() override;

    // ---- state
    std::optional<ProviderKind> provider() const { return m_provider; }
    Mode mode() const { return m_mode; }
    const QString &name() const { return m_name; }
    const QString &senderName() const { return m_senderName; }
    const QString &email() const { return m_email; }
    const QString &password() const { return m_password; }
    const QString &username() const { return m_username; }
    const QString &imapHost() const { return m_imapHost; }
    const QString &imapPort() const { return m_imapPort; }
    Security imapSec() const { return m_imapSec; }
    const QString &smtpHost() const { return m_smtpHost; }
    const QString &smtpPort() const { return m_smtpPort; }
    Security smtpSec() const { return m_smtpSec; }
    bool showAdvanced() const { return m_showAdvanced; }
    bool working() const { return m_working; }
    bool waitingForBrowser() const { return m_waitingForBrowser; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &warning() const { return m_warning; }
    const QString &status() const { return m_status; }
    const std::optional<OAuthFlow::DeviceCode> &deviceCode() const { return m_deviceCode; }
    bool hasSignInTask() const { return m_signInTask.has_value(); }
    const std::optional<QUuid> &signInAttempt() const { return m_signInAttempt; }
    const std::optional<AddAccountServices::Servers> &discoveredServers() const { return m_discoveredServers; }
    // Whether a client registration exists; a provider whose check has not answered counts as none.
    bool configured(OAuthProvider provider) const { return m_configured.value(provider, false); }
    // Both client checks have answered.
    bool configuredKnown() const { return m_configured.size() == 2; }
    const QString &typedEmail() const { return m_typedEmail; }
    bool askEmail() const { return m_askEmail; }
    const std::optional<PendingMailbox> &pendingMailbox() const { return m_pendingMailbox; }
    std::optional<ProviderKind> hoveredProvider() const { return m_hoveredProvider; }

    void setName(const QString &value);
    void setSenderName(const QString &value);
    // Also mirrors the user name and restarts autodiscovery.
    void setEmail(const QString &value);
    void setPassword(const QString &value);
    void setUsername(const QString &value);
    void setImapHost(const QString &value);
    void setImapPort(const QString &value);
    void setImapSec(Security value);
    void setSmtpHost(const QString &value);
    void setSmtpPort(const QString &value);
    void setSmtpSec(Security value);
    void setShowAdvanced(bool value);
    void setTypedEmail(const QString &value);

    // ---- the sheet
    // The sheet came on screen: the client checks start, and a start provider is taken once.
    Q_INVOKABLE void shown();
    void choose(ProviderKind kind, Mode mode);
    Q_INVOKABLE void choose(const QString &kind, const QString &mode);
    // Both panes' Back: to the chooser.
    Q_INVOKABLE void back();
    // Closes the sheet; the presenter drops it.
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void hover(const QString &kind, bool inside);
    // Return: the default button of the pane on screen, when it is enabled.
    Q_INVOKABLE void defaultAction();
    std::optional<OAuthProvider> oauthProvider() const;

    // ---- browser and device-code sign-in
    // Starts `work` as the one sign-in task; ignored while one exists.
    void runSignIn(Work work);
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void startSignIn();
    Q_INVOKABLE void startDeviceCode();
    Q_INVOKABLE void useAppPassword();
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void openVerificationPage();
    // The error's sentence becomes `error`; an unnamed address turns the address row on.
    void show(const std::exception_ptr &failure);

    // ---- recovery and the unavailable card
    Q_INVOKABLE void retryMailboxConnection();
    // Google's unavailable card: on to the app-password form.
    Q_INVOKABLE void continueWithPassword();
    // The recovery view's and the Gmail steps' links: "outlookSettings", "recentActivity", "twoStep",
    // "appPasswords", and the form's "passwordHelp".
    Q_INVOKABLE void openLink(const QString &which);

    // ---- password and server form
    // The form came on screen: the sender name is prefilled and the first discovery runs.
    Q_INVOKABLE void formShown();
    Q_INVOKABLE void signInWithPassword();
    Q_INVOKABLE void signInInstead();
    bool canAutofillServers() const;
    static QString defaultName(ProviderKind kind, const QString &email);
    // An optional sign and ASCII digits, nothing else, within int range.
    static std::optional<int> parsePort(const QString &text);
    Q_INVOKABLE static QString securityTitle(const QString &raw);
    // The form's security choices in order, as raw values.
    Q_INVOKABLE static QStringList securityChoices();
    // The password is in use as a Gmail app password and has other than 16 characters.
    bool showGmailHint() const;

    // ---- texts
    QString providerRaw() const;
    QString modeRaw() const { return m_mode == Mode::signIn ? u"signIn"_qs : u"password"_qs; }
    QString imapSecRaw() const;
    void setImapSecRaw(const QString &raw);
    QString smtpSecRaw() const;
    void setSmtpSecRaw(const QString &raw);
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    QString warningText() const { return m_warning.value_or(QString()); }
    QString hoveredRaw() const;
    QString title() const;
    QString subtitle() const;
    QString pane() const;
    QString signInContent() const;
    QString oauthName() const;
    QVariantList featuredProviders() const;
    QVariantList otherProviders() const;
    QString tileHint(ProviderKind kind) const;
    QString waitingHeadline() const;
    QString waitingDetail() const;
    QString deviceCodePrompt() const;
    QString deviceUserCode() const;
    bool canOpenVerificationPage() const;
    bool showUseCode() const;
    bool showUseAppPassword() const;
    QString pendingKind() const;
    QString pendingDiagnostic() const;
    QString recoverySteps() const;
    QString unavailableTitle() const;
    QString unavailableDetail() const;
    QString passwordTitle() const;
    QString passwordHelp() const;
    QString helpButtonTitle() const;
    QString advancedTitle() const;
    QString namePlaceholder() const;
    bool canSubmitPassword() const;
    QString signInInsteadTitle() const;

signals:
    void changed();
    // The sheet asks to be closed; the presenter clears the store's flag.
    void dismissRequested();

private:
    void touch() { emit changed(); }
    template <typename T>
    void assign(T &field, T value);
    void refreshConfigured();
    void restartDiscovery();
    void finishAttempt(const QUuid &attempt, const std::exception_ptr &failure);

    static QCoro::Task<> checkClient(QPointer<AddAccountController> self, OAuthProvider provider);
    static QCoro::Task<> attemptBody(QPointer<AddAccountController> self, QUuid attempt, std::stop_token stop,
                                     Work work);
    static QCoro::Task<> browserWork(QPointer<AddAccountController> self, ProviderKind kind, OAuthProvider provider,
                                     std::stop_token stop);
    static QCoro::Task<> deviceCodeWork(QPointer<AddAccountController> self, ProviderKind kind, std::stop_token stop);
    static QCoro::Task<> retryWork(QPointer<AddAccountController> self, PendingMailbox pending, std::stop_token stop);
    static QCoro::Task<> passwordWork(QPointer<AddAccountController> self, Account account, QString secret,
                                      std::stop_token stop);
    static QCoro::Task<> finish(QPointer<AddAccountController> self, OAuthToken token, ProviderKind kind,
                                std::stop_token stop);
    static QCoro::Task<> guess(QPointer<AddAccountController> self, QString typed, std::stop_token stop);

    AddAccountServices m_services;
    std::optional<ProviderKind> m_provider;
    std::optional<ProviderKind> m_startOn;
    Mode m_mode = Mode::signIn;
    QString m_name;
    QString m_senderName;
    QString m_email;
    QString m_password;
    QString m_username;
    QString m_imapHost;
    QString m_imapPort = u"993"_qs;
    Security m_imapSec = Security::tls;
    QString m_smtpHost;
    QString m_smtpPort = u"465"_qs;
    Security m_smtpSec = Security::tls;
    bool m_showAdvanced = false;
    bool m_working = false;
    bool m_waitingForBrowser = false;
    std::optional<QString> m_error;
    std::optional<QString> m_warning;
    QString m_status;
    std::optional<OAuthFlow::DeviceCode> m_deviceCode;
    std::optional<QCoro::Task<>> m_signInTask;
    std::stop_source m_signInStop;
    std::optional<QUuid> m_signInAttempt;
    std::optional<AddAccountServices::Servers> m_discoveredServers;
    QHash<OAuthProvider, bool> m_configured;
    QString m_typedEmail;
    bool m_askEmail = false;
    std::optional<PendingMailbox> m_pendingMailbox;
    std::optional<ProviderKind> m_hoveredProvider;
    // The address field's discovery run; a new address stops the one before.
    std::stop_source m_discoveryStop;
    std::optional<QCoro::Task<>> m_discovery;
};
