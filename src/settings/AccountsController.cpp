/*
 * Builds the accounts list's rows and runs at most one sign-in or keychain task at a time. `start`
 * marks the account, bumps an attempt number and launches `run`, which hands the outcome to
 * `finish`; `finish` ignores any attempt that is no longer current. A shared stop source lets
 * `cancel` and the destructor ask the running task to end. Removal goes through a pending id:
 * `askToRemove`, then `confirmRemoval` or `dismissRemoval`.
 */
#include "AccountsController.h"

#include "Account.h"
#include "ErrorDescription.h"
#include "MailError.h"
#include "SyncStatus.h"

#include <QVariantMap>

AccountsController::~AccountsController()
{
    // Asks a still-running task to stop; it then ends without touching this controller.
    m_stop.request_stop();
}

QString AccountsController::signInKind(AuthKind auth, ProviderKind provider)
{
    if (auth == AuthKind::password)
        return provider == ProviderKind::proton ? u"Proton Mail Bridge"_qs : u"app password"_qs;
    return u"signed in with "_qs + signInProvider(provider);
}

QString AccountsController::signInProvider(ProviderKind provider)
{
    switch (provider) {
    case ProviderKind::outlook:
    case ProviderKind::microsoft365:
        return u"Microsoft"_qs;
    case ProviderKind::gmail:
        return u"Google"_qs;
    default:
        return u"OAuth"_qs;
    }
}

QString AccountsController::attention(bool needsKeychain, bool signedOut)
{
    // Keychain access is asked for before a sign-in, since signing in cannot help without it.
    if (needsKeychain)
        return u"Mail sync needs access to your saved sign-in."_qs;
    if (signedOut)
        return u"Signed out: sign in again to get its mail."_qs;
    return {};
}

// Precedence: keychain, then no control for password accounts, then a spinner only for the account
// being renewed.
AccountsController::Control AccountsController::control(bool needsKeychain, AuthKind auth, bool renewingThis)
{
    if (needsKeychain)
        return Control::keychain;
    if (auth == AuthKind::password)
        return Control::none;
    return renewingThis ? Control::progress : Control::signIn;
}

QString AccountsController::controlName(Control control)
{
    switch (control) {
    case Control::keychain:
        return u"keychain"_qs;
    case Control::none:
        return u"none"_qs;
    case Control::progress:
        return u"progress"_qs;
    case Control::signIn:
        return u"signIn"_qs;
    }
    // Reached only by a value outside the four cases.
    return {};
}

bool AccountsController::reads(MailStore::Property property) const
{
    // The rows depend on exactly these store properties.
    return property == MailStore::Property::accounts || property == MailStore::Property::syncState
        || property == MailStore::Property::accountsNeedingSignIn;
}

QVariantList AccountsController::rows() const
{
    QVariantList rows;
    const MailStore *source = store();
    if (!source)
        return rows;
    const QList<Account> &accounts = source->accounts();
    for (const Account &account : accounts) {
        const auto sync = source->syncState().constFind(account.id);
        // An account with no sync state counts as not needing the keychain.
        const bool needsKeychain = sync != source->syncState().cend() && sync->needsKeychainAccess;
        const bool signedOut = source->syncProgress().accountsNeedingSignIn().contains(account.id);
        const Control shown = control(needsKeychain, account.auth, m_signingIn == account.id);
        rows.append(QVariantMap{
            {u"id"_qs, account.id},
            {u"name"_qs, account.name},
            {u"line"_qs, account.isDemo ? account.email + u" · sample"_qs
                                        : account.email + u" · "_qs + signInKind(account.auth, account.provider)},
            {u"attention"_qs, account.isDemo ? QString() : attention(needsKeychain, signedOut)},
            {u"control"_qs, controlName(shown)},
            {u"provider"_qs, rawValue(account.provider)},
            {u"sample"_qs, account.isDemo},
            {u"last"_qs, account.id == accounts.constLast().id},
        });
    }
    return rows;
}

QString AccountsController::removalQuestion() const
{
    // Empty when nothing is pending or the account is already gone.
    const Account *account = m_removing && store() ? store()->account(*m_removing) : nullptr;
    return account ? u"Remove "_qs + account->email + u'?' : QString();
}

void AccountsController::signInAgain(const QString &accountID)
{
    MailStore *target = store();
    // Only one task at a time: a request while one runs is dropped.
    if (!target || working() || !target->account(accountID))
        return;
    // A fresh source, so a stop asked of an earlier task cannot cancel this one.
    m_stop = std::stop_source();
    start(accountID, frame()->services().signInAgain(*target, accountID, m_stop.get_token()));
}

void AccountsController::authorizeKeychain(const QString &accountID)
{
    MailStore *target = store();
    const Account *account = target ? target->account(accountID) : nullptr;
    if (!account || working())
        return;
    m_stop = std::stop_source();
    start(accountID, authorize(QPointer(target), frame()->services().readSecret(*account), *account, m_stop.get_token()));
}

QCoro::Task<std::optional<QString>> AccountsController::authorize(QPointer<MailStore> store, QCoro::Task<> read,
                                                                  Account account, std::stop_token stop)
{
    co_await std::move(read);
    if (stop.stop_requested())
        throw MailError::cancelled();
    // Only the account the user saw is reconnected: one removed or changed meanwhile is left alone.
    const Account *now = store ? store->account(account.id) : nullptr;
    // Compared with the snapshot taken when the user asked.
    if (now && *now == account)
        store->reconnect(account.id);
    co_return std::nullopt;
}

void AccountsController::start(const QString &accountID, QCoro::Task<std::optional<QString>> work)
{
    m_signingIn = accountID;
    m_error.clear();
    // Each task gets a new number; `finish` drops results from older ones.
    const quint64 attempt = ++m_attempt;
    emit taskChanged();
    emit changed();
    QCoro::Task<> task = run(QPointer(this), attempt, std::move(work));
    // Work that ended without waiting has already cleared the state.
    if (m_attempt == attempt && working() && !task.isReady())
        m_task.emplace(std::move(task));
}

QCoro::Task<> AccountsController::run(QPointer<AccountsController> self, quint64 attempt,
                                      QCoro::Task<std::optional<QString>> work)
{
    std::optional<QString> warning;
    std::exception_ptr failure;
    try {
        // Any exception is caught here and passed on, so `finish` sees every outcome.
        warning = co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller may be gone by now; then the result is dropped.
    if (self)
        self->finish(attempt, warning, failure);
}

void AccountsController::finish(quint64 attempt, const std::optional<QString> &warning,
                                const std::exception_ptr &failure)
{
    if (attempt != m_attempt)
        return;
    if (failure)
        m_error = ErrorDescription::isCancellation(failure) ? QString() : MailError::describe(failure);
    else
        m_error = warning.value_or(QString());
    m_signingIn.clear();
    m_task.reset();
    emit taskChanged();
    emit changed();
}

void AccountsController::cancel()
{
    // Only asks to stop; the row's state clears when the task reaches `finish`.
    m_stop.request_stop();
}

void AccountsController::askToRemove(const QString &accountID)
{
    m_removing = accountID;
    emit removalChanged();
}

void AccountsController::confirmRemoval()
{
    // The pending id is cleared first, so the question closes even without a store.
    const std::optional<QString> id = std::exchange(m_removing, std::nullopt);
    emit removalChanged();
    if (id && store())
        store()->removeAccount(*id);
}

void AccountsController::dismissRemoval()
{
    m_removing.reset();
    emit removalChanged();
}

void AccountsController::addAccount()
{
    MailStore *target = store();
    if (!target)
        return;
    // Sets the window's add-account flag, then brings the main window forward when that service is
    // provided.
    target->windowState().setShowAddAccount(true);
    if (const auto &show = frame()->services().showMainWindow)
        show();
}
