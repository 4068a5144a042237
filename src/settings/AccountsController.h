#pragma once

#include "SettingsPaneController.h"

#include "AuthKind.h"
#include "ProviderKind.h"

#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stop_token>

struct Account;

// The Accounts pane's rules: each account's sign-in line and the control it offers, the one sign-in
// task (a renewal in the browser or a keychain authorisation) with its error line, removal after the
// user's yes, and the way to add an account. Leaving the pane cancels the task.
class AccountsController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    // [{id, name, line, attention, control, provider, sample, last}] in the store's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY taskChanged)
    Q_PROPERTY(QString error READ error NOTIFY taskChanged)
    // The question of the removal alert while it is open, else empty.
    Q_PROPERTY(QString removalQuestion READ removalQuestion NOTIFY removalChanged)

public:
    enum class Control { keychain, none, progress, signIn };
    // The control's name in the rows: "keychain", "none", "progress", "signIn".
    static QString controlName(Control control);

    using SettingsPaneController::SettingsPaneController;
    ~AccountsController() override;

    // The sign-in kind shown after the address.
    static QString signInKind(AuthKind auth, ProviderKind provider);
    // Who an OAuth account signs in with: "Microsoft", "Google", else "OAuth".
    static QString signInProvider(ProviderKind provider);
    // The orange line of an account that needs the user; empty when none does.
    static QString attention(bool needsKeychain, bool signedOut);
    // The first control that applies: keychain access, nothing for a password, the running renewal,
    // else "Sign In Again".
    static Control control(bool needsKeychain, AuthKind auth, bool renewingThis);

    QVariantList rows() const;
    bool working() const { return !m_signingIn.isEmpty(); }
    QString error() const { return m_error; }
    QString removalQuestion() const;

    Q_INVOKABLE void signInAgain(const QString &accountID);
    Q_INVOKABLE void authorizeKeychain(const QString &accountID);
    // Asks the running task to stop; it clears itself when it has.
    Q_INVOKABLE void cancel();
    // The alert acts on the account it was opened for.
    Q_INVOKABLE void askToRemove(const QString &accountID);
    Q_INVOKABLE void confirmRemoval();
    Q_INVOKABLE void dismissRemoval();
    Q_INVOKABLE void addAccount();

signals:
    void taskChanged();
    void removalChanged();

protected:
    bool reads(MailStore::Property property) const override;

private:
    void start(const QString &accountID, QCoro::Task<std::optional<QString>> work);
    static QCoro::Task<std::optional<QString>> authorize(QPointer<MailStore> store, QCoro::Task<> read, Account account,
                                                         std::stop_token stop);
    static QCoro::Task<> run(QPointer<AccountsController> self, quint64 attempt,
                             QCoro::Task<std::optional<QString>> work);
    void finish(quint64 attempt, const std::optional<QString> &warning, const std::exception_ptr &failure);

    QString m_signingIn;
    QString m_error;
    std::stop_source m_stop;
    std::optional<QCoro::Task<>> m_task;
    quint64 m_attempt = 0;
    std::optional<QString> m_removing;
};
