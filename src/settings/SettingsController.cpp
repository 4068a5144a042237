/*
 * Holds the settings window's fixed pane table and the pane now chosen, and turns the store's
 * pending pane request into a choice. The constructor subscribes to the store's change signal and
 * also applies any request already pending, so a request left before the controller existed still
 * lands. `applyRequest` then clears the request. `choose` is the one path that changes the pane
 * and emits `paneChanged`; QML, `requestPassword` and `applyRequest` all go through it. The
 * default services wrap the autostart entry, the store's download upkeep, the account directory's
 * sign-in renewal and the credential store.
 */
#include "SettingsController.h"

#include "Account.h"
#include "AutostartEntry.h"
#include "CredentialStore.h"
#include "MailStore.h"

#include <QVariantMap>

#include <utility>

const QList<SettingsController::Pane> &SettingsController::panes()
{
    // Built once on first call. Its order is the sidebar order, and `sections()` relies on the
    // panes of one section sitting next to each other.
    static const QList<Pane> all{
        {u"General"_qs, u"Mail sync, local storage, and how Wrenfield starts."_qs, u"settings-01"_qs, u"App"_qs},
        {u"Accounts"_qs, u"Connect and manage the accounts you use in Wrenfield."_qs, u"mail-account-01"_qs, u"App"_qs},
        {u"Appearance"_qs, u"Customize the layout, colors, and text size."_qs, u"paint-board"_qs, u"App"_qs},
        {u"Sidebar"_qs, u"Choose which mailboxes, tools, and accounts you see."_qs, u"sidebar-left"_qs, u"App"_qs},
        {u"Reading"_qs, u"Set when mail is marked as read, how it translates, and when it returns."_qs,
         u"mail-open-01"_qs, u"Mail"_qs},
        {u"Composing"_qs, u"Set your defaults for writing, sending, and quick replies."_qs, u"pencil-edit-02"_qs,
         u"Mail"_qs},
        {u"Signatures"_qs, u"Create signatures for your outgoing mail."_qs, u"signature"_qs, u"Mail"_qs},
        {u"Smart Inbox"_qs, u"Organize incoming mail into inbox categories."_qs, u"filter-mail-circle"_qs, u"Mail"_qs},
        {u"AI"_qs, u"Choose an AI provider and set preferences for drafts and summaries."_qs, u"sparkles"_qs,
         u"Tools"_qs},
        {u"Notifications"_qs, u"Choose when and where new mail and sign-in codes appear."_qs, u"notification-01"_qs,
         u"Tools"_qs},
        {u"Shortcuts"_qs, u"See the keyboard shortcuts available in Wrenfield."_qs, u"keyboard"_qs, u"Tools"_qs},
        {u"Privacy"_qs, u"Manage sender pictures, tracking protection, and local data."_qs, u"shield-01"_qs,
         u"Tools"_qs},
        {u"About"_qs, u"Version and information about Wrenfield."_qs, u"information-circle"_qs, u"Tools"_qs},
    };
    return all;
}

std::optional<SettingsController::Pane> SettingsController::fromTitle(QStringView title)
{
    // Linear scan with exact `QString` comparison. For example, "accounts" returns nullopt because
    // its case differs from "Accounts".
    for (const Pane &pane : panes()) {
        if (pane.title == title)
            return pane;
    }
    return std::nullopt;
}

SettingsController::Services SettingsController::desktopServices()
{
    Services services;
    // The autostart entry is asked at each call rather than captured when the services are made.
    services.opensAtLogin = [] { return AutostartEntry::forApplication().enabled(); };
    services.setOpensAtLogin = [](bool on) { return AutostartEntry::forApplication().setEnabled(on); };
    return services;
}

void SettingsController::pruneAndSave(MailStore &store)
{
    // Pruning comes before the save is scheduled, so the save covers the store without the dropped
    // downloads.
    store.upkeep().pruneOldDownloads();
    store.scheduleSave();
}

QCoro::Task<std::optional<QString>> SettingsController::renewSignIn(MailStore &store, QString accountID,
                                                                    std::stop_token stop)
{
    // Both arguments are moved on, so the returned task holds the id and the stop token.
    return store.accountDirectory().signInAgain(std::move(accountID), std::move(stop));
}

namespace {

// The account is taken by value, so its copy lives in the coroutine frame across the suspension,
// independent of the reference `readSecretOf` was given.
QCoro::Task<> readSecret(Account account)
{
    // The value read is not used: reading with interaction is what lets the system ask.
    if (account.auth == AuthKind::oauth2) {
        const OAuthToken token = co_await CredentialStore::shared().token(account, true);
        Q_UNUSED(token);
    } else {
        const QString password = co_await CredentialStore::shared().password(account, true);
        Q_UNUSED(password);
    }
}

} // namespace

QCoro::Task<> SettingsController::readSecretOf(const Account &account)
{
    return readSecret(account);
}

// `m_pane` starts on the first table entry, General, before any pending request is applied.
SettingsController::SettingsController(MailStore &store, Services services, QObject *parent)
    : QObject(parent), m_store(store), m_services(std::move(services)), m_pane(panes().constFirst())
{
    // Only changes of `requestedSettingsPane` matter here; every other store change is ignored.
    connect(&store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::requestedSettingsPane)
            applyRequest();
    });
    // A request left before this controller was built gets no change signal, so it is applied
    // here.
    applyRequest();
}

QVariantList SettingsController::sections() const
{
    QVariantList sections;
    QVariantList entries;
    QString section;
    // Flushes the collected entries as one section. It adds nothing when there are no entries, so
    // the first call, made before any pane with an empty section name, is harmless.
    const auto close = [&] {
        if (!entries.isEmpty())
            sections.append(QVariantMap{{u"title"_qs, section}, {u"panes"_qs, entries}});
        entries.clear();
    };
    // A new section starts whenever a pane's section differs from the previous pane's. With this
    // table that gives App (4 panes), Mail (4) and Tools (5).
    for (const Pane &pane : panes()) {
        if (pane.section != section) {
            close();
            section = pane.section;
        }
        entries.append(QVariantMap{{u"title"_qs, pane.title}, {u"icon"_qs, pane.icon}});
    }
    // Closes the last section, which no section change follows.
    close();
    return sections;
}

void SettingsController::setDark(bool dark)
{
    // `std::exchange` stores the new value and returns the old one, so `darkChanged` fires only on
    // a real change.
    if (std::exchange(m_dark, dark) != dark)
        emit darkChanged();
}

void SettingsController::choose(const QString &title)
{
    const std::optional<Pane> found = fromTitle(title);
    // Unknown titles and the pane already shown are ignored, so `paneChanged` is emitted only when
    // the pane actually changes.
    if (!found || found->title == m_pane.title)
        return;
    m_pane = *found;
    emit paneChanged();
}

void SettingsController::requestPassword(const QString &accountID)
{
    // The id is set before `choose`, so handlers of `paneChanged` already see it.
    // `passwordRequested` still fires when Accounts was already shown, a case where `choose` emits
    // nothing.
    m_passwordRequest = accountID;
    choose(u"Accounts"_qs);
    emit passwordRequested();
}

QString SettingsController::takePasswordRequest()
{
    // Returns the id and leaves the member empty, so a second call returns an empty string.
    return std::exchange(m_passwordRequest, QString());
}

void SettingsController::applyRequest()
{
    const std::optional<QString> request = m_store.windowState().requestedSettingsPane();
    // With no pending request there is nothing to choose or clear.
    if (!request)
        return;
    // An unknown title makes `choose` do nothing, but the request is still cleared below.
    choose(*request);
    // Cleared also when it names no pane, so the same title asked again is a change the store announces.
    m_store.windowState().setRequestedSettingsPane(std::nullopt);
}
